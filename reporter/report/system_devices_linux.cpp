/*
 * Reads the video card and the DHCP lease state from files below a root folder that the caller
 * gives. describeVideoCard walks the DRM class folder in name order and builds its text from the
 * first card that has a driver: the driver link, the PCI vendor and device ids, the driver
 * module's version and the video memory size. holdsDhcpLease first looks for a systemd-networkd
 * lease named by the interface index, then for lease files of the other DHCP clients that name the
 * interface in their file name or their text. Filesystem failures go into a std::error_code, a
 * file that cannot be read counts as empty text, and a folder that cannot be opened yields no
 * entries.
 */
#include "reporter/report/system_devices_linux.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

#include "reporter/support/whole_file.h"

namespace zentralog {

namespace {

namespace fs = std::filesystem;

// An unreadable or missing file gives "". A file without a line break is returned whole, because
// npos makes substr take the rest.
std::string firstLine(const fs::path& path) {
  std::string text = readWholeFile(path).value_or("");
  return text.substr(0, text.find('\n'));
}

// The entries of a folder, sorted by name; none when it cannot be read.
std::vector<fs::path> sortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  // Iteration stops at the first error, so a folder that fails partway keeps the entries read so
  // far. Sorting makes the result independent of the directory's own order, and that order decides
  // which card describeVideoCard picks first.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    entries.push_back(entry->path());
  }
  std::ranges::sort(entries);
  return entries;
}

bool isNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether `interface` stands in `name` as a word of its own ("dhclient.eth0.leases" names
// eth0, not eth01).
bool namesInterface(std::string_view name, std::string_view interface) {
  // Each place where the interface text occurs is checked in turn, so a bad early match does not
  // hide a later good one. With "eth0" in "eth01.eth0.lease", the first place fails because '1'
  // follows it; the search resumes one character later and finds the second, which lies between
  // dots.
  for (std::size_t at = name.find(interface); at != std::string_view::npos;
       at = name.find(interface, at + 1)) {
    const std::size_t after = at + interface.size();
    if ((at == 0 || !isNameCharacter(name[at - 1])) &&
        (after == name.size() || !isNameCharacter(name[after]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string describeVideoCard(const fs::path& sysRoot) {
  std::error_code error;
  // Entries come in name order, so "card0" is tried before "card1". The first entry that passes
  // the checks ends the loop.
  for (const fs::path& entry : sortedEntries(sysRoot / "class/drm")) {
    const std::string card = entry.filename().string();
    const fs::path device = entry / "device";
    // Connectors ("card0-DP-1") and render nodes are not cards.
    if (!card.starts_with("card") || card.find('-') != std::string::npos ||
        !fs::exists(device / "driver", error)) {
      continue;
    }
    // The driver name is the last component of the link target. If reading the link fails, the
    // path is empty and so is the name.
    const std::string driver = fs::read_symlink(device / "driver", error).filename().string();
    std::string adapter = driver;
    const std::string vendor = firstLine(device / "vendor");
    const std::string model = firstLine(device / "device");
    // The bracketed ids are added only when both files start with "0x", and that prefix is
    // dropped. Files that are missing or written differently leave the adapter text as the bare
    // driver name.
    if (vendor.starts_with("0x") && model.starts_with("0x")) {
      adapter += " [" + vendor.substr(2) + ":" + model.substr(2) + "]";
    }
    // The module version is looked up under the driver's name. When that file is missing, the text
    // reads "(driver  - RAM ...)" with nothing between the word and the dash.
    const std::string version = firstLine(sysRoot / "module" / driver / "version");
    std::uint64_t memory = 0;
    const std::string vram = firstLine(device / "mem_info_vram_total");
    // If the file is missing or does not start with a number, from_chars leaves memory at 0 and
    // the text shows "RAM 0 MB". Shifting by 20 turns bytes into MiB: 4294967296 becomes 4096.
    std::from_chars(vram.data(), vram.data() + vram.size(), memory);
    return adapter + " (driver " + version + " - RAM " + std::to_string(memory >> 20) + " MB)";
  }
  return {};
}

bool holdsDhcpLease(const std::string& interface, unsigned interfaceIndex, const fs::path& root) {
  std::error_code error;
  // An index of 0 skips the systemd-networkd check. if_nametoindex gives 0 for a name it does not
  // know.
  if (interfaceIndex != 0 &&
      fs::exists(root / "run/systemd/netif/leases" / std::to_string(interfaceIndex), error)) {
    return true;
  }
  // The folders are searched in this order, and the first matching lease file settles the answer.
  // Only files ending in ".lease" or ".leases" are looked at.
  for (const char* folder : {"var/lib/dhcp", "var/lib/dhclient", "var/lib/NetworkManager",
                             "var/lib/dhcpcd", "run/dhcpcd"}) {
    for (const fs::path& entry : sortedEntries(root / folder)) {
      const std::string name = entry.filename().string();
      if (!name.ends_with(".lease") && !name.ends_with(".leases")) {
        continue;
      }
      // A match by file name avoids reading the file. Otherwise the text must hold the clause
      // interface "NAME" with the exact quotes, as dhclient writes it.
      if (namesInterface(name, interface) ||
          readWholeFile(entry).value_or("").find("interface \"" + interface + "\"") !=
              std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace zentralog
