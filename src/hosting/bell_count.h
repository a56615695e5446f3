// The console driver's BELs, each rung once, with the frame they came with.
#pragma once

namespace hosting {

class BellCount {
 public:
  // How many of `bells` (the driver's count, which only grows) are still to ring;
  // from now on they count as rung.
  int TakeDue(int bells) {
    const int due = bells > rung_ ? bells - rung_ : 0;
    rung_ += due;
    return due;
  }

 private:
  int rung_ = 0;
};

}  // namespace hosting
