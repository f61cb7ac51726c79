/*
 * Runs a context factory on a thread of its own with a set stack size and blocks until it ends.
 * The result is Ready with the context, CreationFailed with the exception text, or
 * ThreadNotStarted when the thread could not be set up.
 */
#include "shell/context_thread.h"

#include <pthread.h>

#include <exception>

namespace op {

namespace {

struct Job {
  const ContextFactory* create;
  // Starts as CreationFailed, so a throwing factory leaves the kind as it is. Ready is set only
  // after the factory returns.
  ContextOutcome outcome{ContextOutcome::Kind::CreationFailed, std::nullopt, {}};
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), "op-context");
  try {
    job->outcome.context = (*job->create)();
    job->outcome.kind = ContextOutcome::Kind::Ready;
  } catch (const std::exception& e) {
    job->outcome.detail = e.what();
  } catch (...) {
    job->outcome.detail = "unknown failure";
  }
  return nullptr;
}

}  // namespace

ContextOutcome create_context_on_thread(const ContextFactory& create) {
  Job job{&create};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0)
    return {ContextOutcome::Kind::ThreadNotStarted, std::nullopt, "pthread_attr_init failed"};
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  if (rc == 0) rc = pthread_create(&thread, &attr, &run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return {ContextOutcome::Kind::ThreadNotStarted, std::nullopt, "pthread_create failed"};
  // The job and the factory live on this stack, and the join keeps both alive for as long as the
  // thread uses them.
  pthread_join(thread, nullptr);
  return std::move(job.outcome);
}

}  // namespace op
