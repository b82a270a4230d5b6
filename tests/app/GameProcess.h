// Runs the game (or a tool) as a process of its own and collects what it printed:
//   ProcessRun run = RunCommand("'" GAME_EXECUTABLE "' --headless --frames 60");
//   BackgroundProcess game({GAME_EXECUTABLE, "--headless"});   // runs until it is stopped
//   game.WaitForOutput("Scene loaded: GameScene");  game.Signal(SIGTERM);  game.Wait();
// (The child inherits the test's environment; setenv between fork and exec is not strictly
// async-signal-safe, which the tests accept.)
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct ProcessRun {
    int status = -1;  // the exit code, or 128 + the signal that ended it
    std::string log;  // standard output and error together
    bool Logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
    int Count(const std::string& fragment) const {
        int n = 0;
        for (size_t at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1)) ++n;
        return n;
    }
};

inline int ExitCode(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// A shell command, waited for.
inline ProcessRun RunCommand(const std::string& command) {
    ProcessRun run;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.log.append(buf, n);
        run.status = ExitCode(::pclose(p));
    }
    return run;
}

class BackgroundProcess {
public:
    // `environment` adds to (or replaces in) the test's own environment.
    explicit BackgroundProcess(std::vector<std::string> argv,
                               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        mPid = ::fork();
        if (mPid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        mOut = fds[0];
    }
    ~BackgroundProcess() {
        if (mPid > 0 && !mDone) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0) ::close(mOut);
    }

    // Reads output until `fragment` has been printed; false when the process ends or the
    // time runs out first.
    bool WaitForOutput(const std::string& fragment, double seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (mRun.log.find(fragment) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || !ReadSome(100)) return false;
        }
        return true;
    }
    const std::string& output() const { return mRun.log; }
    void Signal(int signal) {
        if (mPid > 0) ::kill(mPid, signal);
    }
    // Waits for the end (killing the process when it outlasts `seconds`) with the rest of its output.
    ProcessRun Wait(double seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (ReadSome(100))
            if (std::chrono::steady_clock::now() > until) Signal(SIGKILL);
        int status = 0;
        if (mPid > 0 && ::waitpid(mPid, &status, 0) == mPid) mRun.status = ExitCode(status);
        mDone = true;
        return mRun;
    }

private:
    // False once the output is closed.
    bool ReadSome(int timeoutMs) {
        if (mOut < 0) return false;
        pollfd p{mOut, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return true;
        char buf[4096];
        ssize_t n = ::read(mOut, buf, sizeof buf);
        if (n <= 0) return false;
        mRun.log.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t mPid = -1;
    int mOut = -1;
    bool mDone = false;
    ProcessRun mRun;
};
