// zt-verify/common/output_files.h: claiming the files a run writes. Every report file
// is opened without truncating it and compared with the run's inputs, with standard
// output and with the other reports before a byte is written, so a run can never
// empty the file it reads, nor mix two reports in one file.
#pragma once

#include <sys/types.h>

#include <expected>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/output_stream.h"

namespace zt::cli {

// FileId: a file's device and inode, the same for every name and link of it.
struct FileId {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// NamedFile: a file as the messages name it ("the input bets.jsonl"), and its
// identity when it is a regular file. Writing to a pipe, a terminal or a device
// destroys nothing, so those have none and are never refused.
struct NamedFile {
  std::string name;
  std::optional<FileId> id;
};

// named_file: the file open as |fd|, or the file |path| names once its links are
// followed (no identity when there is none such).
NamedFile named_file(std::string name, int fd);
NamedFile named_file(std::string name, const std::string& path);

// OutputRequest: a file option as given, e.g. {"--results", "out.jsonl"}; the path
// "-" is standard output, and an absent path means the option was not given.
struct OutputRequest {
  std::string option;
  std::optional<std::string> path;
};

struct OutputRefusal {
  std::string message;
  bool standard_output = false;  // standard output is one of the two files
};

// ClaimedOutput: where one request writes: its own file, standard output, or
// nowhere (stream null) when the option was not given.
struct ClaimedOutput {
  std::unique_ptr<OutputStream> file;
  OutputStream* stream = nullptr;
  std::string name;  // the path, or "standard output"
};

// ClaimedOutputs: one output per request, in the order requested.
class ClaimedOutputs {
 public:
  explicit ClaimedOutputs(std::vector<ClaimedOutput> outputs) : outputs_(std::move(outputs)) {}
  std::ostream* stream(std::size_t index) const { return outputs_[index].stream; }
  // finish: writes what is buffered and closes the files; for the first output
  // that could not take every byte, "cannot write NAME: REASON".
  [[nodiscard]] std::optional<std::string> finish();

 private:
  std::vector<ClaimedOutput> outputs_;
};

// claim_outputs: opens each requested file for writing (creating it if missing),
// then refuses, with a message naming both files, an output that is the same file
// as one of |inputs|, as |standard_output| or as another output; a refused run
// truncates nothing and removes the files it created. Otherwise the regular files
// are emptied and their streams returned. A file that cannot be opened fails
// with "cannot write PATH: REASON".
[[nodiscard]] std::expected<ClaimedOutputs, OutputRefusal> claim_outputs(
    const std::vector<OutputRequest>& requests, const std::vector<NamedFile>& inputs,
    OutputStream& standard_output);

}  // namespace zt::cli
