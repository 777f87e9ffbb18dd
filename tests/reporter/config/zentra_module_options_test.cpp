// The options record: defaults, the stream layout, change notification and Assign.
#include "reporter/config/zentra_module_options.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/config/options_stream.h"
#include "reporter/config/own_module.h"
#include "reporter/config/zentra_errors.h"

namespace zentralog {
namespace {

// Counts `Apply` calls; made for this very module with notify on, so changes publish.
class CountingOptions final : public TZentraModuleOptions {
 public:
  // notify defaults to true, and the module name is this test module's own file name. Both are
  // needed for Apply to run, as the quiet and other-module cases below show.
  explicit CountingOptions(bool notify = true)
      : TZentraModuleOptions(currentModuleFileName(), notify) {}
  void Apply() override { ++applied; }
  int applied = 0;
};

TEST(TZentraModuleOptions, DefaultsFollowTheOptionsTable) {
  // An empty module name with notify off gives a record holding only its defaults, and nothing is
  // published.
  const TZentraModuleOptions o("", false);
  EXPECT_TRUE(o.HandlingEnabled());
  EXPECT_EQ(o.LeadByte(), 0);
  EXPECT_TRUE(o.FiltersEnabled());
  EXPECT_EQ(o.ReportFlags(), 0x30);
  EXPECT_FALSE(o.ReportInMailBody());
  EXPECT_TRUE(o.SaveLog());
  EXPECT_EQ(o.InitialPage(), 0);
  EXPECT_FALSE(o.FreezeDetection());
  EXPECT_EQ(o.FreezeSeconds(), 60);
  EXPECT_EQ(o.SmtpFrom(), kDefaultSmtpFrom);
  EXPECT_EQ(o.SmtpPort(), 25);
  EXPECT_EQ(o.AfterErrorAction(), 2);
  EXPECT_EQ(o.LogErrorCount(), 32);
  EXPECT_EQ(o.ActionOfferAfter(), 3);
  EXPECT_EQ(o.MailSendMode(), 0);
  EXPECT_EQ(o.ReportItems(), 0xFFFFFFFFFFFFULL);
  EXPECT_EQ(o.WebSendMode(), 0);
  EXPECT_EQ(o.ProxyPort(), 0);
  EXPECT_EQ(o.SendFlags(), 0x0051);
  EXPECT_EQ(o.DialogFlags(), 0x018F);
  EXPECT_EQ(o.AutoCloseSeconds(), 0);
  EXPECT_EQ(o.StackFlags(), 0x0F);
  EXPECT_EQ(o.HandlingFlags(), 0x0058);
  EXPECT_EQ(o.SpareByte(), 30);
  EXPECT_EQ(o.BurstAction(), 2);
  EXPECT_EQ(o.BurstCount(), 10);
  EXPECT_EQ(o.BurstMinutes(), 1);
  EXPECT_EQ(o.SpareFlags(), 1);
  EXPECT_EQ(o.DialogMode(), 2);
  EXPECT_EQ(o.WebPort(), 8080);
  // The braces take addresses of the getters' results, so each text getter must return a
  // reference. Every one of these 22 texts starts empty.
  for (const std::string* text :
       {&o.SmtpHost(),         &o.SmtpUser(),        &o.SmtpPassword(),   &o.MailTo(),
        &o.MailSubject(),      &o.MailBody(),        &o.LogLocation(),    &o.ProxyHost(),
        &o.ProxyPassword(),    &o.ProxyUser(),       &o.AttachedFiles(),  &o.SupportLink(),
        &o.WebUrl(),           &o.WebUser(),         &o.WebPassword(),    &o.TrackerUser(),
        &o.TrackerPassword(),  &o.TrackerAssignTo(), &o.TrackerProject(), &o.TrackerCategory(),
        &o.TrackerAccountId(), &o.ZipPassword()}) {
    EXPECT_EQ(*text, "");
  }
  // Filters start empty and the language defaults to English, unlike the texts above.
  EXPECT_EQ(o.Filters().Count(), 0u);
  EXPECT_EQ(o.LanguageName(), "English");
}

TEST(TZentraModuleOptions, DefaultTextsAndErrorPage) {
  const TZentraModuleOptions o("", false);
  EXPECT_EQ(o.Text(0), "Information.");
  EXPECT_EQ(o.Text(4),
            "An error has occurred during program execution.\r\n"
            "Please read the following information for further details.");
  EXPECT_EQ(o.Text(36), "&Don't Send");
  EXPECT_EQ(o.Text(125), "&OK");
  EXPECT_EQ(o.Text(157), "Invalid email.");
  // The default error page is exactly 299 bytes, uses CRLF line ends, and contains a <%HTML_TAG%>
  // placeholder line.
  EXPECT_EQ(o.WebErrorPage().size(), 299u);
  EXPECT_THAT(o.WebErrorPage(), ::testing::StartsWith("<html>\r\n  <head>\r\n"));
  EXPECT_THAT(o.WebErrorPage(), ::testing::HasSubstr("\r\n            <%HTML_TAG%>\r\n"));
  EXPECT_THAT(o.WebErrorPage(), ::testing::EndsWith("  </body>\r\n</html>"));
}

TEST(TZentraModuleOptions, SettersThatAdjustTheirValue) {
  TZentraModuleOptions o("", false);
  // A count of zero is raised to 1, while 7 is kept as it is.
  o.SetLogErrorCount(0);
  EXPECT_EQ(o.LogErrorCount(), 1);
  o.SetLogErrorCount(7);
  EXPECT_EQ(o.LogErrorCount(), 7);
  // Traced: masking 0xFFFF000000000001 to its low 48 bits leaves 0x000000000001, so 1 is read
  // back.
  o.SetReportItems(0xFFFF'0000'0000'0001ULL);  // only 48 bits are stored
  EXPECT_EQ(o.ReportItems(), 1u);
}

// Gives every stored option a value of its own, different from its default.
void setEveryOption(TZentraModuleOptions& o) {
  o.SetLeadByte(0x11);
  o.SetFiltersEnabled(false);
  o.SetReportFlags(0x2D);
  o.SetReportInMailBody(true);
  o.SetSaveLog(false);
  o.SetInitialPage(5);
  o.SetFreezeDetection(true);
  // A negative number of seconds is stored unchanged; the stream below carries -7 and the
  // truncation test reads it back.
  o.SetFreezeSeconds(-7);
  o.SetSmtpFrom("from@x");
  o.SetSmtpHost("smtp");
  o.SetSmtpPort(2525);
  o.SetSmtpUser("su");
  o.SetSmtpPassword("sp");
  o.SetAfterErrorAction(1);
  o.SetLogErrorCount(99);
  o.SetActionOfferAfter(4);
  o.SetMailTo("to");
  o.SetMailSubject("subj");
  o.SetMailSendMode(3);
  o.SetReportItems(0x0102030405A6ULL);
  o.SetLogLocation("/logs");
  o.SetWebSendMode(6);
  o.SetProxyHost("ph");
  o.SetProxyPassword("pp");
  o.SetProxyUser("pu");
  o.SetProxyPort(3128);
  o.SetAttachedFiles("a;b");
  o.SetSendFlags(0x0302);
  o.SetDialogFlags(0x0201);
  o.SetAutoCloseSeconds(9);
  o.SetSupportLink("http://s");
  o.SetWebErrorPage("<p>");
  o.SetStackFlags(0x03);
  o.SetHandlingFlags(0x0104);
  o.SetSpareByte(0x44);
  o.SetBurstAction(1);
  o.SetBurstCount(12);
  o.SetBurstMinutes(13);
  o.SetSpareFlags(0x55);
  o.SetDialogMode(3);
  o.SetWebUrl("wu");
  o.SetWebUser("wn");
  o.SetWebPassword("wp");
  o.SetWebPort(8443);
  o.SetTrackerUser("tu");
  o.SetTrackerPassword("tp");
  o.SetTrackerAssignTo("ta");
  o.SetTrackerProject("tj");
  o.SetTrackerCategory("tc");
  o.SetTrackerAccountId("ti");
  o.SetZipPassword("zp");
  // A filter is an enabled flag, two texts and four small numbers. The stream writes it as one
  // byte, two texts and four bytes.
  o.Filters().Add({true, "EDivByZero", "msg", 1, 2, 3, 2});
  o.SetMailBody("body");
  // Setting every index below kTextCount gives each text a distinct "T<i>", so a field that is
  // shifted or dropped changes the stream.
  for (std::size_t i = 0; i < kTextCount; ++i) {
    o.SetText(i, "T" + std::to_string(i));
  }
  o.SetLanguageName("Deutsch");
}

// The stream that setEveryOption's values must give, written field by field here from the
// documented order and widths.
std::vector<std::uint8_t> expectedStreamOfEveryOption() {
  // The expected bytes are built separately with the same writer, appending to s. Numbers come out
  // little-endian: the length 3 is written as 3,0,0,0, as the XOR test shows.
  std::vector<std::uint8_t> s;
  OptionsStreamWriter w(s);
  // The first seven fields are one byte each, so FreezeSeconds starts at offset 7. The truncation
  // test relies on this.
  w.putU8(0x11);  // LeadByte
  w.putU8(0);     // FiltersEnabled
  w.putU8(0x2D);  // ReportFlags
  w.putU8(1);     // ReportInMailBody
  w.putU8(0);     // SaveLog
  w.putU8(5);     // InitialPage
  w.putU8(1);     // FreezeDetection
  w.putI32(-7);   // FreezeSeconds
  w.putText("from@x");
  w.putText("smtp");
  w.putU16(2525);
  w.putText("su");
  w.putText("sp");
  w.putU8(1);    // AfterErrorAction
  w.putI32(99);  // LogErrorCount
  w.putI32(4);   // ActionOfferAfter
  w.putText("to");
  w.putText("subj");
  w.putU8(3);  // MailSendMode
  // Traced: 0x0102030405A6 becomes the six little-endian bytes A6 05 04 03 02 01, which is 48 bits
  // and no more.
  for (std::uint8_t b : {0xA6, 0x05, 0x04, 0x03, 0x02, 0x01}) {
    w.putU8(b);  // ReportItems, bit n in byte n / 8
  }
  w.putText("/logs");
  w.putU8(6);  // WebSendMode
  w.putText("ph");
  w.putText("pp");
  w.putText("pu");
  // ProxyPort is written as four bytes, while SmtpPort and WebPort take two.
  w.putI32(3128);
  w.putText("a;b");
  w.putU16(0x0302);  // SendFlags
  w.putU16(0x0201);  // DialogFlags
  w.putI32(9);       // AutoCloseSeconds
  w.putText("http://s");
  w.putText("<p>");
  w.putU8(0x03);     // StackFlags
  w.putU16(0x0104);  // HandlingFlags
  w.putU8(0x44);     // SpareByte
  w.putU8(1);        // BurstAction
  w.putI32(12);
  w.putI32(13);
  w.putU8(0x55);  // SpareFlags
  w.putU8(3);     // DialogMode
  w.putText("wu");
  w.putText("wn");
  w.putText("wp");
  w.putU16(8443);
  for (const char* t : {"tu", "tp", "ta", "tj", "tc", "ti", "zp"}) {
    w.putText(t);
  }
  // The filter list is a four-byte count followed by each filter in turn.
  w.putI32(1);  // filter count
  w.putU8(1);
  w.putText("EDivByZero");
  w.putText("msg");
  for (std::uint8_t b : {1, 2, 3, 2}) {
    w.putU8(b);
  }
  w.putText("body");
  for (std::size_t i = 0; i < kTextCount; ++i) {
    w.putText("T" + std::to_string(i));
  }
  w.putText("Deutsch");
  return s;
}

TEST(TZentraModuleOptions, StreamHasEveryFieldInOrderAndRoundTrips) {
  TZentraModuleOptions original("", false);
  setEveryOption(original);
  std::vector<std::uint8_t> stream;
  original.SaveToStream(stream);
  ASSERT_EQ(stream, expectedStreamOfEveryOption());

  TZentraModuleOptions copy("", false);
  std::size_t consumed = 0;
  std::vector<std::uint8_t> padded = stream;
  // A stray byte after the stream checks that loading stops at its last field: consumed must equal
  // the true length, not the padded one.
  padded.push_back(0xEE);  // whatever follows the stream is not read
  ASSERT_TRUE(copy.LoadFromStream(padded, &consumed));
  EXPECT_EQ(consumed, stream.size());
  std::vector<std::uint8_t> again;
  copy.SaveToStream(again);
  EXPECT_EQ(again, stream);
  // The filters are compared as values as well, on top of the byte comparison of the re-saved
  // stream.
  EXPECT_EQ(copy.Filters()[0], original.Filters()[0]);
}

TEST(TZentraModuleOptions, TextIsStoredAsLengthAndXoredBytes) {
  TZentraModuleOptions o("", false);
  o.SetLanguageName("Aé");  // the last field of the stream; two bytes for the accent
  std::vector<std::uint8_t> stream;
  o.SaveToStream(stream);
  ASSERT_GE(stream.size(), 7u);
  const std::vector<std::uint8_t> tail(stream.end() - 7, stream.end());
  // Traced: LanguageName is the stream's last field, so the final seven bytes are the length 3
  // (little-endian) followed by 'A', 0xC3 and 0xA9, each XORed with 0x62.
  EXPECT_THAT(tail, ::testing::ElementsAre(3, 0, 0, 0, 'A' ^ 0x62, 0xC3 ^ 0x62, 0xA9 ^ 0x62));
}

TEST(TZentraModuleOptions, NonPositiveTextLengthReadsEmpty) {
  TZentraModuleOptions source("", false);
  source.SetLanguageName("");
  std::vector<std::uint8_t> stream;
  source.SaveToStream(stream);
  // An empty LanguageName is written as just a four-byte zero length at the end. Cutting those
  // four bytes and appending -5 makes the length negative.
  stream.resize(stream.size() - 4);
  OptionsStreamWriter(stream).putI32(-5);  // a negative length
  TZentraModuleOptions o("", false);
  o.SetLanguageName("before");
  ASSERT_TRUE(o.LoadFromStream(stream, nullptr));
  // The load succeeds, and the negative length replaces "before" with an empty text instead of
  // failing.
  EXPECT_EQ(o.LanguageName(), "");
}

TEST(TZentraModuleOptions, TruncatedStreamFailsAndKeepsWhatWasRead) {
  TZentraModuleOptions original("", false);
  setEveryOption(original);
  std::vector<std::uint8_t> stream;
  original.SaveToStream(stream);
  for (std::size_t length = 0; length < stream.size(); ++length) {
    TZentraModuleOptions o("", false);
    // Each cut, the empty one included, must make the load report failure.
    EXPECT_FALSE(o.LoadFromStream(std::span(stream).first(length), nullptr)) << length;
  }
  // Cut inside SmtpHost: the fields before it are in, the ones after keep their values.
  TZentraModuleOptions o("", false);
  // Traced: 7 single bytes + 4 for FreezeSeconds + 10 for SmtpFrom (4-byte length + "from@x") + 4
  // for SmtpHost's length + 2 of its 4 bytes = 27. This ends inside SmtpHost.
  EXPECT_FALSE(o.LoadFromStream(std::span(stream).first(7 + 4 + 10 + 4 + 2), nullptr));
  EXPECT_EQ(o.LeadByte(), 0x11);
  EXPECT_EQ(o.FreezeSeconds(), -7);
  EXPECT_EQ(o.SmtpFrom(), "from@x");
  // SmtpPort and LanguageName come after the cut, so they keep their defaults 25 and "English".
  EXPECT_EQ(o.SmtpPort(), 25);
  EXPECT_EQ(o.LanguageName(), "English");
}

TEST(TZentraModuleOptions, HugeTextLengthFailsCleanly) {
  // Seven zero bytes stand for the single-byte fields. Then 60 fills FreezeSeconds, and SmtpFrom's
  // length is claimed with no bytes behind it.
  std::vector<std::uint8_t> stream(7, 0);
  OptionsStreamWriter w(stream);
  w.putI32(60);
  w.putI32(0x7FFFFFFF);  // SmtpFrom claims 2 GiB
  TZentraModuleOptions o("", false);
  // The oversized claim must end in a false result, not in an exception or a read past the end.
  EXPECT_FALSE(o.LoadFromStream(stream, nullptr));
}

TEST(TZentraModuleOptions, EveryChangeOutsideAnUpdatePublishesOnce) {
  CountingOptions o;
  o.SetMailTo("a");
  o.SetLogErrorCount(0);
  o.SetText(3, "x");
  // Three setters publish three times. SetLogErrorCount(0) counts even though the value it stores
  // is changed to 1.
  EXPECT_EQ(o.applied, 3);
  o.Filters().Add({});
  o.Filters().Replace(0, {true, "E", "", 0, 0, 0, 0});
  o.Filters().Delete(0);
  o.Filters().Clear();
  // Four list operations bring the total from 3 to 7, so Clear on the already empty list publishes
  // too.
  EXPECT_EQ(o.applied, 7);

  TZentraModuleOptions other("", false);
  setEveryOption(other);
  o.applied = 0;
  o.Assign(&other);
  // Assign sets many fields yet publishes only once, so the changes are grouped. SetDefaults and
  // LoadFromStream below also publish once each.
  EXPECT_EQ(o.applied, 1);
  o.SetDefaults();
  EXPECT_EQ(o.applied, 2);
  std::vector<std::uint8_t> stream;
  other.SaveToStream(stream);
  ASSERT_TRUE(o.LoadFromStream(stream, nullptr));
  EXPECT_EQ(o.applied, 3);
  // The update depth is back at zero, so the begin and end calls balance across Assign,
  // SetDefaults and the load.
  EXPECT_EQ(o.UpdateDepth(), 0);
}

TEST(TZentraModuleOptions, NothingPublishesWithoutNotifyOrForAnotherModule) {
  // With notify off, a change runs no Apply.
  CountingOptions quiet(/*notify=*/false);
  quiet.SetMailTo("a");
  EXPECT_EQ(quiet.applied, 0);

  class OtherModule final : public TZentraModuleOptions {
   public:
    // notify is on but the module name is not this module's file, so Apply still never runs.
    OtherModule() : TZentraModuleOptions("/usr/lib/other.so", true) {}
    void Apply() override { ++applied; }
    int applied = 0;
  } other;
  other.SetMailTo("a");
  EXPECT_EQ(other.applied, 0);
}

TEST(TZentraModuleOptions, AssignCopiesEverythingButHandlingEnabled) {
  TZentraModuleOptions source("", false);
  setEveryOption(source);
  source.SetHandlingEnabled(false);
  // The target has a name of its own and two filters, to show what Assign overwrites and what it
  // leaves.
  TZentraModuleOptions target("target", false);
  target.Filters().Add({});
  target.Filters().Add({});
  target.Assign(&source);

  std::vector<std::uint8_t> a;
  std::vector<std::uint8_t> b;
  source.SaveToStream(a);
  target.SaveToStream(b);
  // The streams match even though HandlingEnabled differs, so HandlingEnabled is not part of the
  // stream.
  EXPECT_EQ(b, a);
  // The target's two filters are replaced by the source's one, not added to.
  EXPECT_EQ(target.Filters().Count(), 1u);
  EXPECT_TRUE(target.HandlingEnabled());
  EXPECT_EQ(target.ModuleFileName(), "target");
}

TEST(TZentraModuleOptions, AssignOfItselfOrNothing) {
  CountingOptions o;
  o.SetMailTo("kept");
  o.applied = 0;
  // Assigning the record to itself changes nothing and publishes nothing.
  o.Assign(&o);
  EXPECT_EQ(o.applied, 0);
  EXPECT_EQ(o.MailTo(), "kept");
  try {
    // A null source throws EConvertError with this message, and nothing is published before the
    // throw.
    o.Assign(nullptr);
    FAIL() << "no error raised";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Impossible to assign nil as TZentraModuleOptions.");
  }
  EXPECT_EQ(o.applied, 0);
}

TEST(TZentraModuleOptions, FileRoundTrip) {
  TZentraModuleOptions original("", false);
  setEveryOption(original);
  // The process id in the name keeps parallel test processes from sharing the file.
  const std::string file = ::testing::TempDir() + std::to_string(getpid()) + "-options.bin";
  ASSERT_TRUE(original.SaveToFile(file));
  TZentraModuleOptions copy("", false);
  ASSERT_TRUE(copy.LoadFromFile(file));
  EXPECT_EQ(copy.ZipPassword(), "zp");
  EXPECT_EQ(copy.Text(157), "T157");
  std::remove(file.c_str());
  // Once the file is removed, loading reports failure.
  EXPECT_FALSE(copy.LoadFromFile(file));
  // Saving into a folder that does not exist returns false.
  EXPECT_FALSE(original.SaveToFile("/nonexistent-folder/options.bin"));
}

}  // namespace
}  // namespace zentralog
