// The video card and DHCP leases, read from kernel and DHCP client files laid out in a
// temporary folder.
#include "reporter/report/system_devices_linux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "tests/support/scoped_temp_folder.h"

namespace zentralog {
namespace {

namespace fs = std::filesystem;

// Builds a small sysfs and /var tree under a temporary root, so the readers can be pointed at it
// instead of at the real system folders.
class SystemDevices : public ::testing::Test {
 protected:
  // The parent folders are created first, because the stream does not create missing folders and
  // would write nothing.
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }

  // A DRM card whose device is bound to `driver`.
  void addCard(const std::string& card, const std::string& driver) {
    // The device gets a driver link to the driver's folder, and the DRM card gets a device link
    // back to the device. The expected description takes the driver name from where that link
    // leads.
    const fs::path device = root_ / "sys/bus/pci/devices" / card;
    fs::create_directories(device);
    fs::create_directories(root_ / "sys/bus/pci/drivers" / driver);
    fs::create_directory_symlink(root_ / "sys/bus/pci/drivers" / driver, device / "driver");
    fs::create_directories(root_ / "sys/class/drm" / card);
    fs::create_directory_symlink(device, root_ / "sys/class/drm" / card / "device");
  }

  zltest::ScopedTempFolder root_{"system_devices"};
};

TEST_F(SystemDevices, VideoCard) {
  EXPECT_EQ(describeVideoCard(root_ / "sys"), "");
  // A connector folder with no device link sits beside the cards and must not be described as a
  // card.
  fs::create_directories(root_ / "sys/class/drm/card0-DP-1");
  addCard("card1", "i915");
  addCard("card0", "amdgpu");
  write("sys/bus/pci/devices/card0/vendor", "0x1002\n");
  write("sys/bus/pci/devices/card0/device", "0x73bf\n");
  write("sys/bus/pci/devices/card0/mem_info_vram_total", "17163091968\n");
  write("sys/module/amdgpu/version", "3.54.0\n");
  // card0 is described although card1 was laid out first. 17163091968 bytes / 1048576 = exactly
  // 16368 MB.
  EXPECT_EQ(describeVideoCard(root_ / "sys"), "amdgpu [1002:73bf] (driver 3.54.0 - RAM 16368 MB)");

  fs::remove_all(root_ / "sys/class/drm/card0");
  // With card0 gone, card1 has no vendor, device, memory or module version files. Its description
  // drops the id bracket and shows an empty driver version and 0 MB.
  EXPECT_EQ(describeVideoCard(root_ / "sys"), "i915 (driver  - RAM 0 MB)");
}

TEST_F(SystemDevices, DhcpLeases) {
  write("run/systemd/netif/leases/3", "ADDRESS=10.0.0.5\n");
  write("var/lib/dhcp/dhclient.eth0.leases", "lease {}\n");
  write("var/lib/dhcp/dhclient.leases", "lease {\n  interface \"eth1\";\n}\n");
  write("var/lib/NetworkManager/internal-5f1c-wlan0.lease", "ADDRESS=192.168.1.9\n");
  write("var/lib/dhcp/notes.txt", "eth2\n");
  struct Case {
    const char* interface;
    unsigned index;
    bool expected;
  };
  // ens3 matches the systemd lease by its index 3. eth0 and eth1 match dhclient files, by the
  // file's name or by the interface named inside it, and wlan0 matches the suffix of the
  // NetworkManager file. eth01 and wlan are near-misses of those names, eth2 appears only in a
  // file that is not a lease, and ens4's index 0 has no lease.
  const Case cases[] = {
      {"ens3", 3, true},    {"eth0", 7, true},   {"eth1", 8, true},   {"wlan0", 9, true},
      {"eth01", 10, false}, {"eth2", 11, false}, {"wlan", 12, false}, {"ens4", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interface);
    EXPECT_EQ(holdsDhcpLease(c.interface, c.index, root_.path()), c.expected);
  }
}

}  // namespace
}  // namespace zentralog
