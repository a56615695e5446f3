// Which extended keys a poll delivers, at both edges of every run of scan codes the
// BIOS hands a program and at the codes just outside them.
#include <gtest/gtest.h>

#include "console/key_input.h"
#include "support/test_host.h"

namespace {

TEST(DeliveredKeys, EachRunOfScanCodesIsDeliveredToItsEdgesAndNoFurther) {
  struct Edge {
    std::uint8_t scan;
    bool delivered;
  };
  const Edge edges[] = {
      {0x01, false}, {0x02, false}, {0x03, true},  {0x04, false},  // Ctrl+2 alone
      {0x0E, false}, {0x0F, true},                                 // Shift+Tab
      {0x10, true},  {0x19, true},  {0x1A, false}, {0x1D, false},  // Alt+Q ... Alt+P
      {0x1E, true},  {0x26, true},  {0x27, false}, {0x2B, false},  // Alt+A ... Alt+L
      {0x2C, true},  {0x32, true},  {0x33, false}, {0x3A, false},  // Alt+Z ... Alt+M
      {0x3B, true},  {0x44, true},  {0x45, false}, {0x46, false},  // F1 ... F10
      {0x47, true},  {0x49, true},  {0x4A, false},                 // Home, Up, Page Up
      {0x4B, true},  {0x4C, false}, {0x4D, true},  {0x4E, false},  // Left, Right
      {0x4F, true},  {0x53, true},                                 // End ... Delete
      {0x54, true},  {0x5D, true},                                 // Shift+F1 ... Shift+F10
      {0x5E, true},  {0x67, true},                                 // Ctrl+F1 ... Ctrl+F10
      {0x68, true},  {0x71, true},                                 // Alt+F1 ... Alt+F10
      {0x72, true},  {0x77, true},                                 // Ctrl+PrtSc ... Ctrl+Home
      {0x78, true},  {0x83, true},                                 // Alt+1 ... Alt+equals
      {0x84, true},  {0x86, true},                                 // Ctrl+Page Up, F11, F12
      {0x87, true},  {0x8C, true},  {0x8D, false}, {0xFF, false},  // Shift+F11 ... Alt+F12
  };
  for (const Edge& edge : edges) {
    testing_support::TestMachine m;
    console::KeyInput keys(m.machine, {});
    m.machine.keyboard.Push({0x00, edge.scan});
    const console::KeyString expected = edge.delivered ? console::KeyString{'\0', static_cast<char>(edge.scan)} : "";
    EXPECT_EQ(keys.PollKey(), expected) << "scan code " << int{edge.scan};
  }
}

}  // namespace
