#pragma once
// A second descriptor of an open file for a sync on another thread.
namespace brivo {

// A descriptor of fd's file with an open file description of its own (a dup shares one):
// a write-back error that a sync through it reports is then still reported to fd's own
// sync. -1 when the file cannot be opened again.
int OwnDescription(int fd);

}  // namespace brivo
