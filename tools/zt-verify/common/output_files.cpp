// zt-verify/common/output_files.cpp: open without O_TRUNC, compare st_dev and st_ino,
// then ftruncate. Opening first also catches two options naming one file that does
// not exist yet, or names that only meet through links.
#include "common/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zt::cli {
namespace {

std::optional<FileId> regular_file_id(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

std::optional<FileId> id_of(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return regular_file_id(info);
}

std::string cannot_write(const std::string& name, int error_number) {
  return "cannot write " + name + ": " + std::strerror(error_number);
}

// Candidate: a requested file, open for writing but not yet truncated.
struct Candidate {
  std::size_t request = 0;
  std::string path;
  std::unique_ptr<OutputStream> stream;
  bool created = false;
  NamedFile file;
};

// Candidates: the files being claimed; unless kept, they are closed and the ones
// this run created are removed again.
struct Candidates {
  std::vector<Candidate> list;
  bool keep = false;
  ~Candidates() {
    if (keep) return;
    for (Candidate& candidate : list) {
      candidate.stream.reset();
      if (candidate.created) ::unlink(candidate.path.c_str());
    }
  }
};

// open_candidate: O_EXCL first, to know whether the file is this run's own.
std::expected<Candidate, std::string> open_candidate(const OutputRequest& request) {
  // Every open here leaves existing contents in place (no O_TRUNC); nothing is emptied until
  // refusal has passed over all outputs.
  const std::string& path = *request.path;
  Candidate candidate;
  candidate.path = path;
  // Set before the first open so that it stays true when the O_EXCL open succeeds, meaning this
  // run made the file.
  candidate.created = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // EEXIST means the file was already there, or an earlier option named the same path and created
  // it. The file is then reopened without O_EXCL and marked as not this run's own, so a refusal
  // leaves it in place.
  if (fd < 0 && errno == EEXIST) {
    candidate.created = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  }
  // A failed open returns before any stream exists, so the Candidates destructor has nothing of
  // this request to close or remove.
  if (fd < 0) return std::unexpected(cannot_write(path, errno));
  candidate.stream = std::make_unique<OutputStream>(fd, true);
  // The identity comes from the open descriptor, not the path. Two options naming one new file
  // therefore both get the same id: the first creates it and the second reopens it.
  candidate.file = NamedFile{request.option + " " + path, id_of(fd)};
  return candidate;
}

// A file without identity (not regular, or fstat failed) never equals anything, so pipes and
// terminals are never refused.
bool same_file(const NamedFile& a, const NamedFile& b) { return a.id && b.id && *a.id == *b.id; }

// refusal: why |outputs| cannot be written, or nothing. |outputs| ends with
// standard output.
std::optional<OutputRefusal> refusal(const std::vector<NamedFile>& outputs,
                                     const std::vector<NamedFile>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // claim_outputs pushes standard output last, so only the final index sets the refusal's
    // standard_output flag.
    const bool standard_output = i + 1 == outputs.size();
    for (const NamedFile& input : inputs) {
      // Inputs are checked before other outputs, so an output that clashes with both is reported
      // as destroying the input.
      if (same_file(outputs[i], input)) {
        return OutputRefusal{outputs[i].name + " is the same file as " + input.name +
                                 ": writing there would destroy the input; choose another file",
                             standard_output};
      }
    }
    // Only earlier outputs are compared, so each pair is found once and the earlier option is
    // named first. Example: with outputs A, B and standard output, where B is standard output, the
    // refusal comes at i = 2 with standard_output true.
    for (std::size_t k = 0; k < i; ++k) {
      if (same_file(outputs[k], outputs[i])) {
        return OutputRefusal{outputs[k].name + " and " + outputs[i].name +
                                 " are the same file: their lines would mix; choose a file for "
                                 "each",
                             standard_output};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

NamedFile named_file(std::string name, int fd) { return NamedFile{std::move(name), id_of(fd)}; }

NamedFile named_file(std::string name, const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return NamedFile{std::move(name), std::nullopt};
  return NamedFile{std::move(name), regular_file_id(info)};
}

std::optional<std::string> ClaimedOutputs::finish() {
  std::optional<std::string> failure;
  for (ClaimedOutput& output : outputs_) {
    // finish() runs on every stream, even after a failure, so every file is still flushed and
    // closed. Only the first failure's text is kept. A null stream is an option that was not
    // given.
    if (output.stream == nullptr || output.stream->finish() || failure) continue;
    failure = "cannot write " + output.name + ": " + *output.stream->error();
  }
  return failure;
}

std::expected<ClaimedOutputs, OutputRefusal> claim_outputs(
    const std::vector<OutputRequest>& requests, const std::vector<NamedFile>& inputs,
    OutputStream& standard_output) {
  Candidates candidates;
  std::vector<NamedFile> outputs;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Absent paths and "-" open nothing here; "-" is routed to standard output below.
    if (!requests[i].path || *requests[i].path == "-") continue;
    auto candidate = open_candidate(requests[i]);
    // Returning here destroys |candidates|, which closes and removes the files this run already
    // created.
    if (!candidate) return std::unexpected(OutputRefusal{std::move(candidate.error())});
    candidate->request = i;
    outputs.push_back(candidate->file);
    candidates.list.push_back(std::move(*candidate));
  }
  outputs.push_back(named_file("standard output", standard_output.fd()));
  if (auto refused = refusal(outputs, inputs)) return std::unexpected(std::move(*refused));

  // Default entries have a null stream, so requests that were not given write nowhere.
  std::vector<ClaimedOutput> claimed(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Comparing with an optional makes an absent path unequal to "-".
    if (requests[i].path == std::optional<std::string>("-")) {
      claimed[i] = ClaimedOutput{nullptr, &standard_output, "standard output"};
    }
  }
  for (Candidate& candidate : candidates.list) {
    // Only regular files, those with an id, are emptied; a pipe or device keeps its descriptor
    // untouched.
    if (candidate.file.id && ::ftruncate(candidate.stream->fd(), 0) != 0) {
      return std::unexpected(OutputRefusal{cannot_write(candidate.path, errno)});
    }
    // The raw pointer is taken before the move, which empties candidate.stream.
    OutputStream* stream = candidate.stream.get();
    claimed[candidate.request] = ClaimedOutput{std::move(candidate.stream), stream, candidate.path};
  }
  // Without keep, the destructor would still unlink the created files even though their streams
  // have been moved out.
  candidates.keep = true;
  return ClaimedOutputs(std::move(claimed));
}

}  // namespace zt::cli
