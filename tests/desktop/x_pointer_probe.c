/* x_pointer_probe: moves the X pointer the way a user's mouse does and prints
 * the pointer image the X server then shows, as the screen would show it.
 *
 *   x_pointer_probe TITLE X Y [X Y ...]
 *
 * Waits (up to 20 s) for a viewable window titled TITLE, then for each point
 * (in the window's own pixels) moves the pointer there in a few steps, lets
 * the program react, and prints one line "X Y WIDTHxHEIGHT+HOTX+HOTY CHECKSUM"
 * from XFixesGetCursorImage. Exit status 2 when the window never appears. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void pause_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

static int has_title(Display* d, Window w, const char* title) {
  char* name = NULL;
  int same = 0;
  if (XFetchName(d, w, &name) && name) {
    same = strcmp(name, title) == 0;
    XFree(name);
  }
  return same;
}

static Window find_window(Display* d, Window under, const char* title) {
  XWindowAttributes attributes;
  if (has_title(d, under, title) && XGetWindowAttributes(d, under, &attributes) && attributes.map_state == IsViewable) {
    return under;
  }
  Window root, parent, *children = NULL;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, under, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(d, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

static void print_pointer(Display* d, int x, int y) {
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (!image) {
    printf("%d %d none 0\n", x, y);
    return;
  }
  uint32_t sum = 2166136261u; /* FNV-1a over the ARGB pixels */
  for (unsigned long i = 0; i < (unsigned long)image->width * image->height; ++i) {
    sum = (sum ^ (uint32_t)(image->pixels[i] & 0xffffffffu)) * 16777619u;
  }
  printf("%d %d %ux%u+%u+%u %08x\n", x, y, image->width, image->height, image->xhot, image->yhot, sum);
  XFree(image);
}

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 2) % 2 != 0) {
    fprintf(stderr, "usage: %s TITLE X Y [X Y ...]\n", argv[0]);
    return 1;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "x_pointer_probe: cannot open the display\n");
    return 1;
  }
  int event_base, error_base;
  if (!XFixesQueryExtension(d, &event_base, &error_base)) {
    fprintf(stderr, "x_pointer_probe: the X server has no XFIXES extension\n");
    return 1;
  }
  Window window = 0;
  for (int tries = 0; tries < 200 && !window; ++tries) {
    window = find_window(d, DefaultRootWindow(d), argv[1]);
    if (!window) pause_ms(100);
  }
  if (!window) {
    fprintf(stderr, "x_pointer_probe: no window titled \"%s\" appeared\n", argv[1]);
    return 2;
  }
  pause_ms(500); /* let the program finish its start-up */
  for (int i = 2; i + 1 < argc; i += 2) {
    const int x = atoi(argv[i]), y = atoi(argv[i + 1]);
    int rx, ry;
    Window child;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    /* A few small steps, as a hand on a mouse makes: each is a motion event. */
    for (int step = 3; step >= 0; --step) {
      XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rx - step, ry);
      XSync(d, False);
      pause_ms(60);
    }
    pause_ms(300);
    print_pointer(d, x, y);
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
