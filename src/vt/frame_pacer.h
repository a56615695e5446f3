// No more frames on their way to a terminal that answers than the link carries in a
// round trip: each frame ends with a status query, and while what is on its way,
// answers not yet back, is as much as the link carries before an answer could come,
// the next frame waits. So no frame a later key has replaced waits in a queue past
// the program (sshd, TCP, a serial line) where it can no longer be taken back.
// Meanwhile keys reach the program as ever; only the frame that goes next is the
// screen as it stands then. Where the link's rate is not known yet, one frame at a
// time is on its way.
//
// The bounds, and why:
//   - Pacing begins once the terminal has answered the status query among its first
//     questions: one that does not answer it costs no wait at all.
//   - The rate is what the answers show: the bytes that crossed between a frame
//     going out and its answer coming back, the round trip aside.
//   - An answer is awaited until two round trips and kAnswerSlack after its frame
//     went out, plus the bytes on their way by then at kSlowestLink, below the
//     slowest link a person still works over (9600 bit/s is 960 bytes a second); a
//     terminal that has not answered by then is paced no more, and every frame goes
//     out at once as it did before pacing, until an answer comes after all.
//   - A frame goes in pieces of what the link carries in a round trip (never less
//     than kLeastPiece), so that a frame a later key replaces is dropped halfway;
//     where the round trip is under kLocalRoundTrip the whole frame goes at once.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

#include "hosting/clock.h"

namespace vt {

class FramePacer {
 public:
  // Device status report (DSR): every terminal of the VT100 family answers ESC [ 0 n.
  static constexpr std::string_view kQuery = "\x1b[5n";
  static constexpr hosting::Duration kAnswerSlack{250};
  static constexpr std::size_t kSlowestLink = 600;  // bytes a second
  static constexpr std::size_t kLeastPiece = 512;
  static constexpr hosting::Duration kLocalRoundTrip{3};
  static constexpr hosting::Duration kLeastCrossing{10};  // a frame's time on the link that tells a rate

  // A terminal on this machine or next to it, whose frames go whole.
  static constexpr bool Local(hosting::Duration round_trip) { return round_trip < kLocalRoundTrip; }

  // The terminal answered the status query among its first questions, whose answers
  // took `round_trip`.
  void Start(hosting::Duration round_trip);
  bool pacing() const { return round_trip_.has_value() && !given_up_; }

  // Whether a frame may go now: less is on its way than a round trip carries
  // (nothing, while the rate is not known), or pacing ended.
  bool may_send() const;
  // How many bytes the next piece of a frame may take; 0: no limit.
  std::size_t piece() const;
  // A frame of `bytes` went out at `now`, ended with kQuery.
  void Sent(std::size_t bytes, hosting::Instant now);
  // A status report came at `at`: whether it was the answer to a frame's query.
  bool Answered(hosting::Instant at);
  // Time passed: an answer overdue ends pacing.
  void TimePassed(hosting::Instant now);

  // When the oldest answer on its way is overdue; nullopt: none is awaited.
  std::optional<hosting::Instant> deadline() const;

 private:
  struct InFlight {
    std::size_t bytes;       // the frame's
    std::size_t ahead;       // on their way before it when it went: its crossing tells no rate
    hosting::Instant sent_at;
  };
  std::size_t bytes_on_their_way() const;
  std::size_t per_round_trip() const;

  std::optional<hosting::Duration> round_trip_;  // the link's, without the time bytes take
  std::deque<InFlight> in_flight_;               // oldest first
  int unanswered_ = 0;              // queries sent whose answers have not come, given up or not
  std::size_t bytes_per_second_ = 0;  // as the answers showed the link carries; 0: not known
  bool given_up_ = false;
};

}  // namespace vt
