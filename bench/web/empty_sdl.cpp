// The floor of the browser start-up benchmark: an SDL program built as the app is (same
// libraries and link options, no preloaded files) that opens its canvas and draws one frame.
#include <SDL.h>
#include <emscripten.h>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 40, 90, 160, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  emscripten_sleep(0);  // hand the frame to the browser, as the app's loop does
  emscripten_log(EM_LOG_CONSOLE, "empty: first frame drawn");
  return 0;
}
