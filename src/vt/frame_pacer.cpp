#include "vt/frame_pacer.h"

#include <algorithm>

namespace vt {

void FramePacer::Start(hosting::Duration round_trip) {
  if (!round_trip_) round_trip_ = round_trip;
}

std::size_t FramePacer::piece() const {
  if (!pacing() || *round_trip_ < kLocalRoundTrip || bytes_per_second_ == 0) return 0;
  const auto per_round_trip = static_cast<std::size_t>(bytes_per_second_ * round_trip_->count() / 1000);
  return std::max(per_round_trip, kLeastPiece);
}

void FramePacer::Sent(std::size_t bytes, hosting::Instant now) {
  ++unanswered_;
  if (pacing()) in_flight_ = InFlight{bytes, now};
}

// The time a frame's bytes took on the link beyond the round trip tells its rate.
bool FramePacer::Answered(hosting::Instant at) {
  if (unanswered_ == 0) return false;
  --unanswered_;
  given_up_ = false;  // late, but it answers: paced again
  if (in_flight_ && unanswered_ == 0) {
    const hosting::Duration crossing = at - in_flight_->sent_at - *round_trip_;
    if (crossing.count() > 0) bytes_per_second_ = in_flight_->bytes * 1000 / static_cast<std::size_t>(crossing.count());
    in_flight_.reset();
  }
  return true;
}

void FramePacer::TimePassed(hosting::Instant now) {
  if (!in_flight_ || now < *deadline()) return;
  given_up_ = true;  // a terminal that stopped answering: frames go as they come
  in_flight_.reset();
}

std::optional<hosting::Instant> FramePacer::deadline() const {
  if (!in_flight_) return std::nullopt;
  const hosting::Duration crossing{static_cast<hosting::Duration::rep>(in_flight_->bytes * 1000 / kSlowestLink)};
  return in_flight_->sent_at + 2 * *round_trip_ + kAnswerSlack + crossing;
}

}  // namespace vt
