// lumenf: boots the virtual PC and runs the show.
#include <cstdio>

int main() {
  std::puts("lumenf: not built yet");
  return 0;
}
