#include "syscom/updater/ProgramCheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <cstring>

namespace updater {
namespace {

// The ELF header and program headers of the file `path`; false when it is no ELF file of this
// machine's class and byte order or cannot be read.
struct ElfImage {
    Elf64_Ehdr header{};
    QList<Elf64_Phdr> segments;
    qint64 size = 0;
};

bool readElf(const QString &path, ElfImage &image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    image.size = file.size();
    if (file.read(reinterpret_cast<char *>(&image.header), sizeof image.header) != qint64(sizeof image.header))
        return false;
    const Elf64_Ehdr &h = image.header;
    if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64
        || h.e_ident[EI_DATA] != (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB)
        || h.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    if (h.e_phoff == 0 || h.e_phnum == 0 || h.e_phoff + quint64(h.e_phnum) * sizeof(Elf64_Phdr) > quint64(image.size))
        return false;
    if (!file.seek(qint64(h.e_phoff)))
        return false;
    image.segments.resize(h.e_phnum);
    const qint64 bytes = qint64(h.e_phnum) * qint64(sizeof(Elf64_Phdr));
    return file.read(reinterpret_cast<char *>(image.segments.data()), bytes) == bytes;
}

// The processor this program runs on, as its own ELF header names it.
int ownMachine()
{
    static const int machine = []() {
        ElfImage self;
        return readElf(QStringLiteral("/proc/self/exe"), self) ? int(self.header.e_machine) : -1;
    }();
    return machine;
}

QString whyNotElfProgram(const QString &path)
{
    ElfImage image;
    if (!readElf(path, image))
        return QStringLiteral("不是本机可执行的程序");
    const Elf64_Ehdr &h = image.header;
    if (int(h.e_machine) != ownMachine())
        return QStringLiteral("不是本机处理器的程序");
    bool interpreter = false;
    for (const Elf64_Phdr &segment : std::as_const(image.segments)) {
        if (segment.p_type == PT_INTERP)
            interpreter = true;
        if (segment.p_offset + segment.p_filesz > quint64(image.size))
            return QStringLiteral("文件不完整");
    }
    // The section table stands at the end of the file: a cut copy has lost it.
    if (h.e_shoff != 0 && h.e_shoff + quint64(h.e_shnum) * quint64(h.e_shentsize) > quint64(image.size))
        return QStringLiteral("文件不完整");
    // A shared library (the component library, say) is no program: programs name their loader,
    // or are linked without one.
    if (h.e_type != ET_EXEC && !(h.e_type == ET_DYN && interpreter))
        return QStringLiteral("不是可执行程序（可能是程序库）");
    return QString();
}

}  // namespace

QString WhyNotAProgram(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取");
    const QByteArray start = file.read(4);
    file.close();
    if (start.startsWith("#!"))
        return QString();
    return whyNotElfProgram(path);
}

QString WhyNotComplete(const QString &path, int settleMs, const std::function<void(int ms)> &wait)
{
    const QFileInfo before(path);
    const qint64 size = before.size();
    const QDateTime time = before.lastModified();
    wait(settleMs);
    QFileInfo after(path);
    after.refresh();
    if (!after.isFile() || after.size() != size || after.lastModified() != time)
        return QStringLiteral("文件仍在变化（可能仍在复制中）");
    return WhyNotAProgram(path);
}

}  // namespace updater
