// qvxnfo in a web page: the program on its machine, run after run, each on a new
// machine, for as long as the page is open. The entry hands the page the program's
// pictures, by which its text of the screen tells of them.
#include <vector>

#include "app/program.h"
#include "host/web/web_host.h"
#include "pc/machine.h"
#include "screens/intro_art.h"
#include "screens/outro_art.h"
#include "viewer/info_document.h"

namespace {

std::vector<std::string_view> Views(std::span<const screens::ShownRow> rows) {
  std::vector<std::string_view> views;
  for (const screens::ShownRow& row : rows) views.push_back(row.view());
  return views;
}

}  // namespace

int main() {
  const host::PagePicture pictures[] = {
      {screens::kIntroName, screens::kIntroDescription, Views(screens::kIntroRows)},
      {viewer::kLogoName, viewer::kLogoDescription,
       {viewer::kDocumentLines.begin(), viewer::kDocumentLines.begin() + viewer::kLogoLineCount}},
      {screens::kOutroName, screens::kOutroDescription, Views(screens::kOutroRows)},
  };
  host::WebHost host(pictures);
  for (;;) {
    {
      // A page never throws HostExit: its keys can always come, and it has no
      // signals or terminal to lose.
      pc::Machine machine(host);
      app::RunQvxnfo(machine);
      host.Finish();
    }
    host.AwaitRunAgain();
  }
}
