#pragma once
// An engine context's services for files that need nothing else of the engine: this header
// is light (no scenes, registry or components), so such files rebuild for their own sake.
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace brivo {

class EngineContext;
class FileWriter;
struct FilesState;
struct LogState;

namespace detail {
using MakeService = std::shared_ptr<void> (*)(EngineContext&);
void* ServiceOf(EngineContext& engine, const std::type_info& type, MakeService make);
void* CurrentServiceOf(const std::type_info& type, MakeService make);
// A service that takes its engine in the constructor keeps it: it reaches the services of
// the context that owns it, never another's.
template <class T>
std::shared_ptr<void> Make(EngineContext& engine) {
  if constexpr (std::is_constructible_v<T, EngineContext&>)
    return std::make_shared<T>(engine);
  else
    return std::make_shared<T>();
}
}  // namespace detail

// As EngineContext::Service: made on first use, gone with the context.
template <class T>
T& ServiceOf(EngineContext& engine) {
  return *static_cast<T*>(detail::ServiceOf(engine, typeid(T), &detail::Make<T>));
}
// Of the current context.
template <class T>
T& CurrentService() {
  return *static_cast<T*>(detail::CurrentServiceOf(typeid(T), &detail::Make<T>));
}

// The current context's own log (null outside any context), files state and save writer.
LogState* CurrentLogState();
FilesState& CurrentFilesState();
std::shared_ptr<FileWriter>& CurrentFileWriter();

// A context's own state, made by engine/log.cpp and engine/files.cpp.
std::shared_ptr<LogState> NewLogState(LogState* enclosing);
std::shared_ptr<LogState> ProcessLogState();  // the log of lines logged outside any context
std::shared_ptr<FilesState> NewFilesState();

}  // namespace brivo
