// The text form of scripted input comes from the command line: parsing must never crash, and a
// parse that succeeds queues exactly what it reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ui::InputAction> actions;
  std::string error;
  bool ok = ui::ScriptedInput::parse(text, actions, &error);
  ui::ScriptedInput queue;
  std::string error2;
  if (queue.enqueue(text, &error2) != ok || (ok && queue.pending() != actions.size())) __builtin_trap();
  for (auto& a : actions) (void)a.describe();
  return 0;
}
