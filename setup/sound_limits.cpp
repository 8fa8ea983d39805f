/*
 * Checks port, IRQ, DMA channel and rate against fixed ranges and returns the first fault as a
 * sentence, or an empty string. Both public checks go through resourcesFault; settingsFault then
 * adds the rate, while cardFault stops before it and refuses serial ports.
 */
#include "setup/sound_limits.h"

#include "setup/devices.h"

namespace setup {

namespace {

constexpr uint16_t kPortLow = 0x200, kPortHigh = 0x2F0;
constexpr uint16_t kIrqLow = 2, kIrqHigh = 15;
constexpr uint16_t kDmaHigh = 7;
constexpr uint16_t kRateLow = 4000, kRateHigh = 48000;

bool isSerialPort(uint16_t port) {
  return port == 0x3F8 || port == 0x2F8 || port == 0x3E8 || port == 0x2E8;
}

std::string hexPort(uint16_t port) { return hex4(port) + "h"; }

std::string resourcesFault(const SetupConfig& c, SerialPorts serialPorts) {
  // 2F8h lies just above 2F0h, so it passes with Allowed and is refused with Refused.
  const bool serialOk = serialPorts == SerialPorts::Allowed && isSerialPort(c.port);
  if ((c.port < kPortLow || c.port > kPortHigh) && !serialOk)
    return "port " + hexPort(c.port) + " is outside " + hexPort(kPortLow) + " to " +
           hexPort(kPortHigh);
  if (c.irq < kIrqLow || c.irq > kIrqHigh)
    return "IRQ " + std::to_string(c.irq) + " is outside " + std::to_string(kIrqLow) + " to " +
           std::to_string(kIrqHigh);
  // The options file has no DMA channel (and no rate) for these two.
  if (c.device == kDeviceGus || c.device == kDeviceNoSound) return {};
  if (c.dma > kDmaHigh)
    return "DMA channel " + std::to_string(c.dma) + " is outside 0 to " + std::to_string(kDmaHigh);
  return {};
}

}  // namespace

std::string cardFault(const SetupConfig& config) {
  return resourcesFault(config, SerialPorts::Refused);
}

std::string settingsFault(const SetupConfig& c, SerialPorts serialPorts) {
  if (std::string fault = resourcesFault(c, serialPorts); !fault.empty()) return fault;
  // An empty result from resourcesFault can also mean that the DMA channel was skipped for these
  // two, so the device is tested again before the rate.
  if (c.device == kDeviceGus || c.device == kDeviceNoSound) return {};
  if (c.rate < kRateLow || c.rate > kRateHigh)
    return "sampling rate " + std::to_string(c.rate) + " is outside " + std::to_string(kRateLow) +
           " to " + std::to_string(kRateHigh);
  return {};
}

}  // namespace setup
