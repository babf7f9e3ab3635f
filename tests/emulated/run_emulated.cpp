// Runs a program built for another processor under the emulator, for the
// test scripts that start the program themselves. A host program, linked
// statically so that no library preloaded for the program under test is
// loaded into it: the preload is handed to the emulated process alone,
// and the emulator itself, a host program too, starts without it.
// The generated header it is built with names the emulator's command
// (emulator_command) and the program (emulated_program).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> words(std::begin(emulator_command), std::end(emulator_command));
  if (const char* preload = std::getenv("LD_PRELOAD"); preload != nullptr) {
    words.emplace_back("-E");
    words.push_back(std::string("LD_PRELOAD=") + preload);
    if (unsetenv("LD_PRELOAD") != 0) {
      std::perror("run_emulated: unsetenv");
      return 127;
    }
  }
  words.emplace_back(emulated_program);
  for (int i = 1; i < argc; ++i) {
    words.emplace_back(argv[i]);
  }
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (std::string& word : words) {
    arguments.push_back(word.data());
  }
  arguments.push_back(nullptr);
  execvp(arguments[0], arguments.data());
  std::perror("run_emulated: cannot start the emulator");
  return 127;
}
