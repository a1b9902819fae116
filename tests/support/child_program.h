#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// A program started as a child process, whose end the test sees as the system reports it: the
// exit code, or the signal that ended it. A child still running at the end of the test is killed.
class ChildProgram {
public:
    ChildProgram(const QString& program, const QProcessEnvironment& environment)
    {
        const QByteArray path = program.toLocal8Bit();
        QList<QByteArray> variables;
        for (const QString& variable : environment.toStringList())
            variables << variable.toLocal8Bit();
        std::vector<char*> envp;
        for (QByteArray& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(path.constData()), nullptr};
        if (posix_spawn(&pid_, path.constData(), nullptr, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
    }
    ~ChildProgram()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The wait status once the child has ended, waiting at most timeoutMs; none while it runs.
    std::optional<int> waitForEnd(int timeoutMs)
    {
        for (int waited = 0; pid_ > 0 && !status_; waited += 20) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else if (waited >= timeoutMs)
                break;
            else
                QThread::msleep(20);
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};
