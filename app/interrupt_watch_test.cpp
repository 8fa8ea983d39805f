/*
 * Raises real signals in the test process and checks that polling the machine then throws HostQuit
 * with the status meant for that signal.
 */
#include "app/interrupt_watch.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace app {
namespace {

TEST(InterruptWatch, CtrlCUnwindsAtTheNextPollPointWithItsStatus) {
  pc::MachineConfig config;
  pc::Machine machine(config);
  InterruptWatch watch(machine, 130);
  machine.poll();  // nothing yet
  raise(SIGINT);   // the handler only records it
  EXPECT_TRUE(InterruptWatch::interrupted());
  try {
    // A poll that throws skips ADD_FAILURE, so reaching it means three polls passed without a
    // quit.
    for (int i = 0; i < 3; ++i) machine.poll();
    ADD_FAILURE() << "no HostQuit";
  } catch (const pc::HostQuit& quit) {
    EXPECT_EQ(quit.status, 130);
    EXPECT_NE(quit.message.find("Ctrl-C"), std::string::npos);
  }
}

TEST(InterruptWatch, SigtermEndsTheRunWithItsOwnStatus) {
  pc::MachineConfig config;
  pc::Machine machine(config);
  // 130 applies to Ctrl-C only; SIGTERM must still give 128 + 15 = 143.
  InterruptWatch watch(machine, 130);
  raise(SIGTERM);
  try {
    for (int i = 0; i < 3; ++i) machine.poll();
    ADD_FAILURE() << "no HostQuit";
  } catch (const pc::HostQuit& quit) {
    EXPECT_EQ(quit.status, 143);
  }
}

}  // namespace
}  // namespace app
