// One save, export or print run on a thread of its own, so that a file system (or
// printer) that is slow or stopped answering holds that thread and never the
// window. The GUI thread reads the progress when it likes and hears the end
// through the event loop; it never waits for the thread.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "window/commands/SaveContent.h"
#include "window/commands/SaveFile.h"

namespace tavrin {

class SaveJob final : public QObject {
    Q_OBJECT
  public:
    // What runs on the worker thread: it counts its progress and stops (with
    // ECANCELED) soon after `stop` is asked. May throw; std::bad_alloc ends the job
    // as ENOMEM, anything else as EIO.
    using Work = std::function<WriteOutcome(JobProgress& progress, std::stop_token stop)>;
    // The work of saving: `content` written to `path` with WriteSaveFile (the
    // user was asked about `expectedTarget`, see there).
    static Work Saving(std::string path, std::string expectedTarget,
                       std::function<ContentWriter(JobProgress&, std::stop_token)> content);

    // Starts at once. Throws std::system_error when no thread can be had (nothing
    // runs then), std::bad_alloc.
    explicit SaveJob(Work work, QObject* parent = nullptr);
    // Lets go of the thread without waiting and without stopping it: a save that
    // goes on is finished by it (see WaitForAll); its end is then told to no one.
    ~SaveJob() override;

    // Asks the work to stop: a file being saved is left as it was (a new one is
    // not made).
    void cancel();
    bool isRunning() const { return running_; }
    // How far the writer has come (units of its own: lines, entries, pages).
    qint64 done() const;
    qint64 total() const;

    // Waits for the threads of every job to end, as long as some job still makes
    // progress: returns true once none runs, false once none has moved for
    // `stalled` (one held by a file system that does not answer). For the end of
    // the program, which must not cut off a save still being written.
    static bool WaitForAll(std::chrono::milliseconds stalled);
    // How many job threads run now, abandoned ones included (for tests).
    static int RunningThreads();

  signals:
    // On the GUI thread, once: how the save ended.
    void finished(const tavrin::WriteOutcome& outcome);

  private:
    struct State;
    struct Jobs;
    // On the GUI thread, called (queued, by name) once the work has ended.
    Q_INVOKABLE void takeOutcome();
    static Jobs& jobs();
    static void Run(std::shared_ptr<State> state, Work work);

    std::shared_ptr<State> state_;
    bool running_ = true;
};

}  // namespace tavrin
