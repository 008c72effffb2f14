// Reads a plot style file and inflates its body, nothing more: the least work any program that
// shows such a file must do, as a process to pair whole runs of dovadude-cli with (bench/csv-time).
// The file is read and inflated in pieces of 64 KiB, each into one reused buffer.
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dovadude-inflate-once FILE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    static unsigned char in[64 * 1024], out[64 * 1024];
    z_stream stream{};
    inflateInit(&stream);
    std::uint64_t inflated = 0;
    bool header = true;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const ssize_t got = ::read(fd, in, sizeof in);
            if (got <= 0)
                break;
            // The first 60 bytes are the header; the body follows.
            const ssize_t skip = header ? 60 : 0;
            header = false;
            if (got <= skip)
                break;
            stream.next_in = in + skip;
            stream.avail_in = static_cast<uInt>(got - skip);
        }
        stream.next_out = out;
        stream.avail_out = sizeof out;
        status = inflate(&stream, Z_NO_FLUSH);
        inflated += sizeof out - stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    ::close(fd);
    std::printf("%llu bytes inflated%s\n", static_cast<unsigned long long>(inflated),
                status == Z_STREAM_END ? "" : ", stream incomplete");
    return status == Z_STREAM_END ? 0 : 1;
}
