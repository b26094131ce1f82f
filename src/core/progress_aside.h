#pragma once
// Starting a child's progress afresh without losing it: the old file is moved aside under a
// name of its own ("completed.xml.old-1", "-2", ...) before anything new is written.
#include <string>

namespace brivo {

// Moves the file at path to the first free path + ".old-N"; returns that name, or an empty
// string (and leaves the file in place) when there is no file or it could not be moved.
std::string MoveProgressAside(const std::string& path);

}  // namespace brivo
