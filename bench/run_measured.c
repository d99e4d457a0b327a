/* corvalith-bench-run: runs one command and prints its wall time in
 * milliseconds, its peak resident memory in KiB and its exit status
 * (-1 when it did not exit) on one line of standard output.
 *
 * usage: corvalith-bench-run IN OUT QUIET PROGRAM [ARG ...]
 * The command's standard input comes from IN and its standard output goes
 * to OUT (created or emptied), "-" meaning /dev/null; QUIET 1 sends its
 * standard error there too.
 *
 * Why a program of its own: the kernel counts into a process's peak the
 * memory of the process that forked it, as it was when it called exec. The
 * benchmark holds its tables and buffers; this small C program holds next
 * to nothing, so what it reports is the command's own peak, and its fork
 * costs the command no more than a shell's would. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char* PathOrNull(const char* path) { return strcmp(path, "-") == 0 ? "/dev/null" : path; }

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: corvalith-bench-run IN OUT QUIET PROGRAM [ARG ...]\n");
    return 2;
  }
  const char* in = PathOrNull(argv[1]);
  const char* out = PathOrNull(argv[2]);
  const int quiet = strcmp(argv[3], "1") == 0;
  fflush(stdout);
  const double start = Now();
  pid_t child = fork();
  if (child == 0) {
    /* What a shell does for `PROGRAM < IN > OUT`. */
    int input = open(in, O_RDONLY);
    int output = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0) _exit(127);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    if (quiet) dup2(output, STDERR_FILENO);
    close(input);
    close(output);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  const double ms = Now() - start;
  printf("%.4f %ld %d\n", ms, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
