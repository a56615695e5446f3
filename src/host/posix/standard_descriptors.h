// Descriptors 0 to 2 as the program expects them, whatever it was started with.
#pragma once

namespace host {

// Gives each of descriptors 0 to 2 that is closed a stand-in, before anything else
// opens a descriptor that could take its number: /dev/null for reading, so that a
// missing input is at its end and a missing output one whose writes fail.
void StandInForClosedStandardDescriptors();

}  // namespace host
