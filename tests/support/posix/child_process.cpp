#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace test_support {

ProcessResult run_child(const std::string& program, const std::vector<std::string>& settings,
                        const std::vector<std::string>& arguments) {
    ProcessResult result;
    // Closed on exec: a child that another thread starts meanwhile must not keep this pipe open,
    // or the read below would wait for that child to end.
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        close(output[1]);
        for (const std::string& s : settings)
            putenv(const_cast<char*>(s.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(output[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(output[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, size_t(n));
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

unsigned long process_id() {
    return static_cast<unsigned long>(getpid());
}

}  // namespace test_support
