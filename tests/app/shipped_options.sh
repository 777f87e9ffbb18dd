#!/usr/bin/env bash
# The reporter options the built program carries: the defaults, except the first stored byte
# and a freeze limit of 0; the compact dialog, the log and no delivery; leak detection off
# with its other switches on; freeze detection off; no filter.
#
# Usage: shipped_options.sh EXECUTABLE ZLOG
set -euo pipefail
options=$("$2" options show "$1")
expected=(
  LeadByte=1 FiltersEnabled=true ReportFlags=0x30 SaveLog=true InitialPage=0
  FreezeDetection=false FreezeSeconds=0 SmtpHost= SmtpPort=25 AfterErrorAction=2
  LogErrorCount=32 ActionOfferAfter=3 MailTo= MailSendMode=0 ReportItems=0xFFFFFFFFFFFF
  LogLocation= WebSendMode=0 WebUrl= AttachedFiles= SendFlags=0x51 DialogFlags=0x18F
  AutoCloseSeconds=0 SupportLink= StackFlags=0xF HandlingFlags=0x58 SpareByte=30
  BurstAction=2 BurstCount=10 BurstMinutes=1 SpareFlags=1 DialogMode=2 WebPort=8080
  ZipPassword= Byte14=0x1E Byte15=1 LanguageName=English
)
failed=0
for line in "${expected[@]}"; do
  if ! grep -qxF -- "$line" <<<"$options"; then
    echo "expected $line, found: $(grep -- "^${line%%=*}=" <<<"$options" || echo nothing)" >&2
    failed=1
  fi
done
if grep -q '^Filter\[' <<<"$options"; then
  echo "the program carries exception filters" >&2
  failed=1
fi
exit "$failed"
