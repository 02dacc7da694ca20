// zolvo_bench_first_frame: starts a program and measures, on the X display it runs on, how long
// it takes from the start of the process until its window is mapped and until the window shows
// a drawn picture (more than one colour in a set of sampled rows).
//
//   zolvo_bench_first_frame [--title TEXT] [--timeout S] [--files OUT] [--evict LIST]
//                           [--shot PPM] -- PROGRAM [ARGUMENTS...]
//
// --evict LIST drops the files named in LIST (one path a line) from the page cache before the
// start (a cold start); --files OUT writes the files the program has mapped once it has drawn
// (the list a later cold start evicts); --shot PPM saves the window as it was when it counted
// as drawn. Prints "mapped_ms=… drawn_ms=…" on standard output.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string windowName(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

// True when the sampled rows of the window hold more than one colour.
bool drawn(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < 2 || attributes.height < 2)
        return false;
    constexpr int kRows = 24;
    unsigned long first = 0;
    bool haveFirst = false;
    for (int i = 1; i <= kRows; ++i) {
        const int y = attributes.height * i / (kRows + 1);
        XImage* row =
            XGetImage(display, window, 0, y, unsigned(attributes.width), 1, AllPlanes, ZPixmap);
        if (!row)
            return false;
        for (int x = 0; x < attributes.width; x += 2) {
            const unsigned long pixel = XGetPixel(row, x, 0) & 0xFFFFFF;
            if (!haveFirst) {
                first = pixel;
                haveFirst = true;
            } else if (pixel != first) {
                XDestroyImage(row);
                return true;
            }
        }
        XDestroyImage(row);
    }
    return false;
}

void evict(const std::string& list) {
    std::ifstream in(list);
    std::string path;
    while (std::getline(in, path)) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// Every file mapped by the process and its children.
void writeMappedFiles(pid_t root, const std::string& out) {
    std::set<std::string> files;
    std::vector<pid_t> pids{root};
    // Children of the started program (a browser starts several processes).
    for (std::size_t i = 0; i < pids.size(); ++i) {
        std::ifstream children("/proc/" + std::to_string(pids[i]) + "/task/" +
                               std::to_string(pids[i]) + "/children");
        pid_t child = 0;
        while (children >> child)
            pids.push_back(child);
    }
    for (pid_t pid : pids) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            const auto slash = line.find('/');
            if (slash != std::string::npos && line.find(" (deleted)") == std::string::npos)
                files.insert(line.substr(slash));
        }
    }
    std::ofstream file(out);
    for (const std::string& f : files)
        file << f << '\n';
}

// The window as a binary PPM picture, to see what was measured.
void writeShot(Display* display, Window window, const std::string& out) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return;
    std::ofstream file(out, std::ios::binary);
    file << "P6\n" << attributes.width << ' ' << attributes.height << "\n255\n";
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const char rgb[3] = {char((pixel >> 16) & 0xFF), char((pixel >> 8) & 0xFF),
                                 char(pixel & 0xFF)};
            file.write(rgb, 3);
        }
    }
    XDestroyImage(image);
}

void stop(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    std::string title;
    std::string filesOut;
    std::string evictList;
    std::string shot;
    double timeout = 30;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--" && i + 1 < argc) {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            break;
        if (a == "--title")
            title = argv[++i];
        else if (a == "--timeout")
            timeout = std::stod(argv[++i]);
        else if (a == "--files")
            filesOut = argv[++i];
        else if (a == "--evict")
            evictList = argv[++i];
        else if (a == "--shot")
            shot = argv[++i];
    }
    if (i >= argc || std::strcmp(argv[i - 1], "--") != 0) {
        std::fprintf(stderr,
                     "usage: %s [--title TEXT] [--timeout S] [--files OUT] "
                     "[--evict LIST] [--shot PPM] -- PROGRAM [ARGUMENTS...]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    if (!evictList.empty())
        evict(evictList);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[i], argv + i);
        _exit(127);
    }
    setpgid(pid, pid);

    std::set<Window> mapped;
    Window target = None;
    double mappedMs = -1;
    double drawnMs = -1;
    while (msSince(start) < timeout * 1000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root)
                mapped.insert(event.xmap.window);
        }
        if (target == None) {
            for (Window w : mapped) {
                if (windowName(display, w).find(title) != std::string::npos) {
                    target = w;
                    mappedMs = msSince(start);
                    break;
                }
            }
        }
        if (target != None && drawn(display, target)) {
            drawnMs = msSince(start);
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "first_frame: %s ended before drawing\n", argv[i]);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (drawnMs >= 0 && !filesOut.empty())
        writeMappedFiles(pid, filesOut);
    if (drawnMs >= 0 && !shot.empty())
        writeShot(display, target, shot);
    stop(pid);
    XCloseDisplay(display);
    if (drawnMs < 0) {
        std::fprintf(stderr, "first_frame: no drawn window titled '%s' within %g s\n",
                     title.c_str(), timeout);
        return 1;
    }
    std::printf("mapped_ms=%.1f drawn_ms=%.1f\n", mappedMs, drawnMs);
    return 0;
}
