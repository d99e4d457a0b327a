// A sendmail for the kill test that takes its time: it notes that it has
// started, and its process id, reads the mail, waits, and then delivers it
// in one step, the last thing it does before it exits. A kill before that
// step leaves no copy; from that step on, the signals that can be held
// wait, so that a delivered copy comes with a status of 0, or of SIGKILL
// when one lands between the delivery and the exit, as it could on any
// sendmail.
// Usage: slow_delivery DIR MILLISECONDS
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string box = argv[1];
  // The note of its start holds its process id, so the test can tell
  // whether it outlives the host.
  const int note = open((box + "/started").c_str(), O_WRONLY | O_CREAT, 0600);
  if (note < 0 || !WriteAll(note, std::to_string(getpid()) + "\n") || close(note) != 0) return 74;
  std::string mail;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) mail.append(buffer, static_cast<size_t>(got));
  if (got < 0) return 74;
  const long milliseconds = std::atol(argv[2]);
  struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
  const std::string part = box + "/copy.part";
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || !WriteAll(fd, mail) || close(fd) != 0) return 74;
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  if (std::rename(part.c_str(), (box + "/copy").c_str()) != 0) return 75;
  _exit(0);
}
