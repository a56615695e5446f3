#include "vt/frame_pacer.h"

#include <algorithm>
#include <numeric>

namespace vt {

void FramePacer::Start(hosting::Duration round_trip) {
  if (!round_trip_) round_trip_ = round_trip;
}

std::size_t FramePacer::bytes_on_their_way() const {
  return std::accumulate(in_flight_.begin(), in_flight_.end(), std::size_t{0},
                         [](std::size_t sum, const InFlight& frame) { return sum + frame.bytes; });
}

std::size_t FramePacer::per_round_trip() const {
  return static_cast<std::size_t>(bytes_per_second_ * static_cast<std::size_t>(round_trip_->count()) / 1000);
}

bool FramePacer::may_send() const {
  if (!pacing() || in_flight_.empty()) return true;
  return bytes_per_second_ > 0 && bytes_on_their_way() < per_round_trip();
}

std::size_t FramePacer::piece() const {
  if (!pacing() || Local(*round_trip_) || bytes_per_second_ == 0) return 0;
  return std::max(per_round_trip(), kLeastPiece);
}

void FramePacer::Sent(std::size_t bytes, hosting::Instant now) {
  ++unanswered_;
  if (pacing()) in_flight_.push_back(InFlight{bytes, bytes_on_their_way(), now});
}

// The time a frame's bytes took on the link beyond the round trip tells its rate.
bool FramePacer::Answered(hosting::Instant at) {
  if (unanswered_ == 0) return false;
  --unanswered_;
  given_up_ = false;  // late, but it answers: paced again
  if (in_flight_.empty()) return true;
  const InFlight frame = in_flight_.front();
  in_flight_.pop_front();
  // Only a frame that had the link to itself tells its rate, and only one whose
  // crossing the clock can tell from the round trip's own spread.
  const hosting::Duration crossing = at - frame.sent_at - *round_trip_;
  if (frame.ahead == 0 && crossing >= kLeastCrossing)
    bytes_per_second_ = frame.bytes * 1000 / static_cast<std::size_t>(crossing.count());
  return true;
}

void FramePacer::TimePassed(hosting::Instant now) {
  if (in_flight_.empty() || now < *deadline()) return;
  given_up_ = true;  // a terminal that stopped answering: frames go as they come
  in_flight_.clear();
}

std::optional<hosting::Instant> FramePacer::deadline() const {
  if (in_flight_.empty()) return std::nullopt;
  const InFlight& oldest = in_flight_.front();
  const hosting::Duration crossing{static_cast<hosting::Duration::rep>((oldest.bytes + oldest.ahead) * 1000 / kSlowestLink)};
  return oldest.sent_at + 2 * *round_trip_ + kAnswerSlack + crossing;
}

}  // namespace vt
