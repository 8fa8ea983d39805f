// The eight sound devices the setup offers, what each uses, and the status
// line that describes the current choice.
#pragma once

#include <cstdint>
#include <string>

#include "setup/config.h"

namespace setup {

constexpr int8_t kDeviceGus = 5;
constexpr int8_t kDeviceNoSound = 7;
constexpr int8_t kDeviceNone = 8;

// 0 SoundBlaster family, 1 Gravis Ultrasound, 2 silent mode (serial port),
// 0xFF no device (8, or any code outside 0-7 read from a file).
enum DeviceKind : uint8_t { kKindBlaster = 0, kKindGus = 1, kKindSilent = 2, kKindNone = 0xFF };

bool isKnownDevice(int device);  // 0-7
DeviceKind deviceKind(int device);
// The device menu's item text ("" for no device).
std::string deviceMenuText(int device);
// Driver name in the options file ("Silence" for no device).
std::string driverName(int device);

bool usesRate(int device);        // 0-4, 6
bool usesPort(int device);        // 0-7
bool usesIrq(int device);         // 0-7
bool usesDma(int device);         // 0-4, 6
bool usesSerialPort(int device);  // 7

// Four upper-case hexadecimal digits.
std::string hex4(uint16_t value);
// "Stereo SoundBlaster 16 ASP, Rate = 16000, Port 0220h, IRQ 7, DMA 1" (with
// the menu text's leading spaces, which drawStatus drops).
std::string statusText(const SetupConfig& config);

}  // namespace setup
