/*
 * Answers questions about a sound device from one table, indexed by device number. The kind found
 * there decides which settings apply and how the status line is put together. A number outside the
 * table gets a neutral answer, such as kind none, empty text or the silent driver.
 */
#include "setup/devices.h"

#include <array>

namespace setup {

namespace {

struct Device {
  const char* menuText;
  DeviceKind kind;
  const char* driver;
};

// The position is the device number kept in the configuration record, so reordering rows would
// change what saved files mean. It must also agree with kDeviceGus (5) and kDeviceNoSound (7).
constexpr std::array<Device, 8> kDevices = {{
    {" Stereo SoundBlaster 16 ASP", kKindBlaster, "DMA-SB-Stereo"},
    {"  Mono SoundBlaster 16 ASP", kKindBlaster, "DMA-SB-Mono"},
    {"  Stereo SoundBlaster Pro", kKindBlaster, "DMA-SB-Stereo"},
    {"   Mono SoundBlaster Pro", kKindBlaster, "DMA-SB-Mono"},
    {"    Plain SoundBlaster", kKindBlaster, "DMA-SB-Mono"},
    {"     Gravis Ultrasound", kKindGus, "GUS"},
    {"  PAS (SB emulation, sorry)", kKindBlaster, "DMA-SB-Mono"},
    {"         No Sound", kKindSilent, "Silence"},
}};

}  // namespace

// Guards the table lookups below; the parameter is signed, so negative codes are refused too.
bool isKnownDevice(int device) { return device >= 0 && device < int(kDevices.size()); }

DeviceKind deviceKind(int device) {
  return isKnownDevice(device) ? kDevices[device].kind : kKindNone;
}

std::string deviceMenuText(int device) {
  return isKnownDevice(device) ? kDevices[device].menuText : "";
}

std::string driverName(int device) {
  return isKnownDevice(device) ? kDevices[device].driver : "Silence";
}

bool usesRate(int device) { return deviceKind(device) == kKindBlaster; }
bool usesPort(int device) { return isKnownDevice(device); }
bool usesIrq(int device) { return isKnownDevice(device); }
bool usesDma(int device) { return deviceKind(device) == kKindBlaster; }
bool usesSerialPort(int device) { return device == kDeviceNoSound; }

std::string hex4(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  // Fills from the right, one digit for each four bits: 220h gives 0, 2, 2, 0, and the leading
  // zero stays.
  for (int i = 3; i >= 0; --i, value >>= 4) s[i] = kDigits[value & 15];
  return s;
}

std::string statusText(const SetupConfig& c) {
  const std::string name = deviceMenuText(c.device);
  const std::string port = "Port " + hex4(c.port) + "h";
  const std::string irq = "IRQ " + std::to_string(c.irq);
  switch (deviceKind(c.device)) {
    case kKindBlaster:
      return name + ", Rate = " + std::to_string(c.rate) + ", " + port + ", " + irq + ", DMA " +
             std::to_string(c.dma);
    case kKindGus:
      return name + ", " + port + ", " + irq;
    case kKindSilent:
      // Port and IRQ must both match: 3F8h with IRQ 3 falls through to the general serial text.
      if (c.port == 0x3F8 && c.irq == 4) return name + " (COM1)";
      if (c.port == 0x2F8 && c.irq == 3) return name + " (COM2)";
      if (c.port == 0x3E8 && c.irq == 4) return name + " (COM3)";
      if (c.port == 0x2E8 && c.irq == 3) return name + " (COM4)";
      return name + ", Serial " + port + ", " + irq;
    case kKindNone:
      break;
  }
  return "No sound device chosen yet";
}

}  // namespace setup
