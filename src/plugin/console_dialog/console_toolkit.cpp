#include "plugin/console_dialog/console_toolkit.hpp"

#include <sstream>
#include <utility>

#include "core/messages.hpp"
#include "core/signature_list.hpp"

namespace corvalith {

namespace {

namespace ids = dialog_ids;

// A notional outer rectangle in pixels; only its width matters here, to
// tell whether the advanced part is cut off.
constexpr WindowRect kFullRect{0, 0, 519, 299};

const char kHelp[] =
    "commands:\n"
    "  add [PATH]     add a signature file (\"&Add...\"); a relative PATH is taken in the\n"
    "                 signature directory; without PATH the file name is asked for\n"
    "  select N       select row N\n"
    "  remove [N]     remove the selected row, or row N (\"&Remove\")\n"
    "  random         choose signatures at random (\"At random\")\n"
    "  sequential     choose signatures in turn (\"Sequentially\")\n"
    "  advanced       show or hide the advanced part (\"A&dvanced...\")\n"
    "  ok             keep the changes and save them (\"&OK\")\n"
    "  cancel, quit, exit\n"
    "                 drop the changes (\"&Cancel\"); so does the end of the input\n"
    "  help           show this text\n";

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

bool HasExtension(const std::string& path) {
  size_t name = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  return dot != std::string::npos && (name == std::string::npos || dot > name);
}

// The words that begin a command line. A line that begins with one is
// never taken for a file name, so that piped commands after an "add"
// without a path stay commands.
bool IsCommandVerb(const std::string& word) {
  static const char* const kVerbs[] = {"add", "select", "remove", "random", "sequential", "advanced",
                                       "ok",  "cancel", "quit",   "exit",   "help"};
  for (const char* verb : kVerbs) {
    if (word == verb) return true;
  }
  return false;
}

std::string FirstWord(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  return word;
}

// Text from a file or from the input, as the console shows it: a control
// byte would move the terminal's cursor or change its state, so it is
// shown as cat -v does (^[ for ESC, ^? for DEL).
std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

// The directory as the user types it on this console: the plug-in joins
// its parts with '\\', which the file system also takes as '/'.
std::string WithSlashes(std::string directory) {
  for (char& c : directory) {
    if (c == '\\') c = '/';
  }
  return directory;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

ConsoleToolkit::ConsoleToolkit(std::istream& in, std::ostream& out, bool interactive)
    : in_(in), out_(out), interactive_(interactive), rect_(kFullRect) {}

DialogEnd ConsoleToolkit::RunModal(DialogHandler& handler) {
  ended_.reset();
  handler.OnOpen();
  Show();
  while (!ended_) {
    std::optional<std::string> line = pendingLine_ ? std::exchange(pendingLine_, std::nullopt) : ReadLine("config> ");
    if (!line) {
      out_ << "(end of input: Cancel)\n";
      handler.OnCommand(ids::kCancel);
      break;
    }
    std::string command = Trim(*line);
    if (command.empty()) continue;
    if (!Execute(command, handler)) {
      out_ << "unknown command \"" << Printable(command) << "\"; type help\n";
      continue;
    }
    if (ended_ == DialogEnd::kOk) ReportSave();
    if (!ended_ && command != "help") Show();
  }
  out_.flush();
  return ended_.value_or(DialogEnd::kCancel);
}

bool ConsoleToolkit::Execute(const std::string& line, DialogHandler& handler) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words, rest);
  rest = Trim(rest);

  if (verb == "help" && rest.empty()) {
    ShowHelp();
  } else if (verb == "add") {
    pendingPath_ = rest.empty() ? std::nullopt : std::optional<std::string>(rest);
    handler.OnCommand(ids::kAdd);
    pendingPath_.reset();
  } else if (verb == "select" || (verb == "remove" && !rest.empty())) {
    int position = ParseRow(rest);
    if (position < 0) {
      out_ << "no row \"" << Printable(rest) << "\"\n";
      return true;
    }
    rows_.Select(position);
    if (verb == "remove") handler.OnCommand(ids::kRemove);
  } else if (verb == "remove") {
    if (rows_.Selected() < 0) out_ << "(no row is selected)\n";
    handler.OnCommand(ids::kRemove);
  } else if ((verb == "random" || verb == "sequential") && rest.empty()) {
    shown_.choice = verb == "random" ? 0 : 1;
  } else if (verb == "advanced" && rest.empty()) {
    handler.OnCommand(ids::kAdvanced);
  } else if (verb == "ok" && rest.empty()) {
    saveFailed_ = false;
    handler.OnCommand(ids::kOk);
  } else if ((verb == "cancel" || verb == "quit" || verb == "exit") && rest.empty()) {
    handler.OnCommand(ids::kCancel);
  } else {
    return false;
  }
  return true;
}

int ConsoleToolkit::ParseRow(const std::string& word) const {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9) return -1;
  int number = std::stoi(word);
  return number >= 1 && number <= rows_.Count() ? number - 1 : -1;
}

void ConsoleToolkit::Show() {
  const bool advanced = rect_.right - rect_.left >= kFullRect.right - kFullRect.left;
  out_ << "\nCorvalith Configuration\n"
       << "  Signature Files                Total signatures: " << shown_.total << "\n";
  const std::vector<std::string>& rows = rows_.rows();
  if (rows.empty()) out_ << "      (none)\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    out_ << (static_cast<int>(i) == rows_.Selected() ? "  > " : "    ") << (i + 1) << "  " << Printable(rows[i])
         << "\n";
  }
  auto radio = [this](int32_t choice) { return shown_.choice == choice ? "(*)" : "( )"; };
  out_ << "  Choose signature: " << radio(0) << " At random  " << radio(1) << " Sequentially\n"
       << "  Last signature: " << Printable(shown_.lastSignature) << "\n"
       << "  Advanced part: " << (advanced ? "shown" : "hidden") << "\n";
}

void ConsoleToolkit::ShowHelp() { out_ << kHelp; }

void ConsoleToolkit::ReportSave() {
  if (saveFailed_) {
    out_ << "The changes were not saved.\n";
    return;
  }
  out_ << "Saved " << shown_.total << (shown_.total == 1 ? " signature" : " signatures") << ", chosen "
       << (shown_.choice == 1 ? "in turn" : "at random") << ".\n";
}

std::optional<std::string> ConsoleToolkit::ReadLine(const char* prompt) {
  if (interactive_) out_ << prompt << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  if (!interactive_) out_ << prompt << Printable(line) << "\n";
  return line;
}

std::string ConsoleToolkit::RowText(int position) {
  const std::string* text = rows_.Text(position);
  return text != nullptr ? *text : std::string();
}

std::optional<std::string> ConsoleToolkit::ChooseFileToOpen(const FileOpenRequest& request) {
  std::optional<std::string> typed = pendingPath_;
  if (!typed) {
    out_ << "Open: a file in " << Printable(WithSlashes(request.initialDirectory))
         << " or a full path (an empty line cancels)\n";
    typed = ReadLine("File name: ");
    // A command is not a file name: it cancels the Open and runs next.
    if (typed && IsCommandVerb(FirstWord(*typed))) {
      out_ << "(not a file name: Open cancelled)\n";
      pendingLine_ = std::exchange(typed, std::nullopt);
    }
  }
  std::string name = typed ? Trim(*typed) : std::string();
  if (name.empty()) return std::nullopt;
  // As in the file-open dialog: a bare name is in the directory it opened
  // in, and a name without an extension gets the default one.
  if (!HasExtension(name)) name += request.defaultExtension;
  std::string path = IsAbsolute(name) ? name : request.initialDirectory + "\\" + name;
  // The file-open dialog's buffer holds no longer path, and the settings
  // would read a longer entry back as two.
  if (path.size() > kMaxEntryLength) {
    out_ << "path too long: " << path.size() << " characters, at most " << kMaxEntryLength << "\n";
    return std::nullopt;
  }
  return path;
}

void ConsoleToolkit::ShowMessageBox(const char* text) {
  if (std::string(text) == messages::kCouldNotSave) saveFailed_ = true;
  out_ << "\n  " << text << "  [OK]\n";
  if (interactive_) ReadLine("(press Enter) ");
}

}  // namespace corvalith
