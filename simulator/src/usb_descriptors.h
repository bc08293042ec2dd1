#pragma once
// The descriptors a CH341 presents, as Linux shows them in sysfs
// ("descriptors": the device descriptor, then its one configuration with
// interface 0 of vendor class and its three endpoints).

#include <cstdint>
#include <vector>

namespace korvansim {

std::vector<std::uint8_t> ch341Descriptors(std::uint16_t product);

}  // namespace korvansim
