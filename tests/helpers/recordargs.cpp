// kd_recordargs: appends what it was started with to a record file, so a test
// can see exactly which words, directory and show command reached a program.
//
//   KD_RECORD_FILE  the record file (default: kd_recordargs.out in the
//                   working directory)
//   KD_RECORD_GATE  when set, keeps running until this file exists (at most a
//                   minute), so a test decides when the program ends
//
// One record per start, every field as "name length:bytes\n" (see
// RecordedRun.h): run, prog, cwd, show, leader, fds, then one arg per word.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Field(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += ' ';
  out += std::to_string(value.size());
  out += ':';
  out += value;
  out += '\n';
}

std::string OpenDescriptors() {
  std::string list;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) {
    return "?";
  }
  const int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') {
      continue;
    }
    const int fd = std::atoi(entry->d_name);
    if (fd >= 3 && fd != own) {
      list += (list.empty() ? "" : ",") + std::string(entry->d_name);
    }
  }
  closedir(dir);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  std::string record;
  Field(record, "run", std::to_string(getpid()));
  Field(record, "prog", argv[0]);
  char cwd[PATH_MAX];
  Field(record, "cwd", getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");
  const char* show = std::getenv("KELPDOCK_SHOWCMD");
  Field(record, "show", show != nullptr ? show : "-");
  Field(record, "leader", getsid(0) == getpid() ? "1" : "0");
  Field(record, "fds", OpenDescriptors());
  for (int i = 1; i < argc; ++i) {
    Field(record, "arg", argv[i]);
  }
  record += "end\n";

  const char* file = std::getenv("KD_RECORD_FILE");
  const int fd =
      open(file != nullptr ? file : "kd_recordargs.out", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return 2;
  }
  const bool complete = write(fd, record.data(), record.size()) == ssize_t(record.size());
  close(fd);

  if (const char* gate = std::getenv("KD_RECORD_GATE")) {
    struct stat st;
    for (int waited = 0; waited < 6000 && stat(gate, &st) != 0; ++waited) {
      usleep(10000);
    }
  }
  return complete ? 0 : 3;
}
