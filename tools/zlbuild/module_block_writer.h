// Writing an options block into a module file, in either form.
#ifndef TOOLS_ZLBUILD_MODULE_BLOCK_WRITER_H_
#define TOOLS_ZLBUILD_MODULE_BLOCK_WRITER_H_

#include <string>
#include <vector>

#include "reporter/config/options_block.h"
#include "tools/zlbuild/elf_section_writer.h"

namespace zlbuild {

// Writes `block` into the file: as the `ZLDATA` section (together with `extraSections`) for
// BlockForm::kSection, or at the end of the file for BlockForm::kAppended, replacing a block
// appended before (the extra sections are written first). The new file replaces the old one
// only when it is complete (see ScopedFileReplacement). False, with a one-line `error`, when
// the file cannot be rewritten; it is then unchanged.
bool writeModuleBlock(const std::string& fileName, const zentralog::ZentraOptionsBlock& block,
                      zentralog::BlockForm form, std::vector<NewSection> extraSections,
                      std::string& error);

}  // namespace zlbuild

#endif  // TOOLS_ZLBUILD_MODULE_BLOCK_WRITER_H_
