/* Waits until one pixel of the X screen changes and prints the CLOCK_MONOTONIC time (seconds) at
 * which the change was read back; "ready" goes to standard output once the pixel before has been
 * read, so that the caller can cause the change after it. Each read is one 1 x 1 XGetImage.
 *
 *   pixel_wait X Y [TIMEOUT_SECONDS]     exit status 1 on timeout
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static unsigned long pixel(Display* display, Window root, int x, int y) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return (unsigned long)-1;
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return value;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int x = atoi(argv[1]), y = atoi(argv[2]);
  const double timeout = argc > 3 ? atof(argv[3]) : 10.0;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  const Window root = DefaultRootWindow(display);
  const unsigned long before = pixel(display, root, x, y);
  printf("ready\n");
  fflush(stdout);
  const double start = now();
  for (;;) {
    if (pixel(display, root, x, y) != before) break;
    if (now() - start > timeout) return 1;
  }
  printf("%.6f\n", now());
  return 0;
}
