// Path text and directory creation, on std::filesystem: the one place that says what the
// folder of a path is. Paths are '/'-separated text as the engine passes them around.
// Depends on nothing. Any thread.
#pragma once

#include <string>

namespace eng {

class Paths {
  public:
    // The folder holding path, trailing "/" aside: "a/b" -> "a", "a/b/" -> "a", "/a" -> "/",
    // "a" -> ".".
    static std::string parentFolder(const std::string& path);
    // The folder part with its final "/", to put a sibling's name after: "a/b.atlas" -> "a/",
    // "b.atlas" -> "" (so a sibling is looked up the way path was).
    static std::string folderPrefix(const std::string& path);
    // Creates path and any missing parents, never world-writable (the process umask still
    // applies on top). True when path is a directory afterwards.
    static bool createDirectories(const std::string& path);
    // Creates the one directory path (its parent must exist), modes from the process umask.
    // True when path is a directory afterwards, made now or before.
    static bool createDirectory(const std::string& path);

    // The folder of the running program, "" when the system does not say.
    static std::string programFolder();
    // programFolder()/relative when that exists (an installed program finds its data from
    // where it is installed), else fallback (the tree it was built in).
    static std::string besideProgramOr(const std::string& relative, const std::string& fallback);
};

}  // namespace eng
