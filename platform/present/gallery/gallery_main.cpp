// The gallery program: shows the gallery's window on the X display, or, with --snapshot FILE,
// saves a picture of it without a display.

#include "gallery_app.h"
#include "present/start.h"

int main(int argc, char** argv) {
  auto session = present::Start(argc, argv);
  if (!session) return 1;
  gallery::Gallery g = gallery::Create_Gallery();
  int status = session->Run(g.frame);
  gallery::Close_Window_Threads();
  return status;
}
