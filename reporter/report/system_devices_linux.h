// The video card and DHCP leases of this computer, read from the kernel's and the DHCP
// clients' files below a root folder, so that tests can lay out such files elsewhere.
#ifndef REPORTER_REPORT_SYSTEM_DEVICES_LINUX_H_
#define REPORTER_REPORT_SYSTEM_DEVICES_LINUX_H_

#include <filesystem>
#include <string>

namespace zentralog {

// The first DRM card (by name) under `sysRoot` ("/sys" on a running system) that has a
// driver: "driver [vendor:device] (driver VERSION - RAM N MB)", with the version and the
// video memory where the kernel tells them; "" without such a card.
std::string describeVideoCard(const std::filesystem::path& sysRoot);

// Whether a DHCP client recorded a lease for the interface under `root` ("/" on a running
// system): systemd-networkd (by `interfaceIndex`), dhclient, NetworkManager or dhcpcd.
bool holdsDhcpLease(const std::string& interface, unsigned interfaceIndex,
                    const std::filesystem::path& root);

}  // namespace zentralog

#endif  // REPORTER_REPORT_SYSTEM_DEVICES_LINUX_H_
