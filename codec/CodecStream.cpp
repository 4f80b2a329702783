/*
 * Implements CFileImageStream by forwarding each stream operation to the matching C stdio call on
 * the held FILE; a null handle turns each call into a failure result. Close calls fclose only when
 * m_closeOnDestroy is set, and the constructor sets that flag only for a null handle, so a
 * caller's file is never closed here.
 */
#include "codec/CodecStream.h"

// Default single-byte write for streams that do not override it, expressed through Write.
bool CImageStream::PutChar(uint8_t byte)
{
    return Write(&byte, 1, 1) == 1;
}

CFileImageStream::CFileImageStream(FILE* file)
    : m_file(file), m_closeOnDestroy(file == nullptr)
{
}

CFileImageStream::~CFileImageStream()
{
    Close();
}

bool CFileImageStream::Close()
{
    if (!m_file || !m_closeOnDestroy)
        return true;
    const bool closed = fclose(m_file) == 0;
    m_file = nullptr;
    return closed;
}

uint32_t CFileImageStream::Read(void* buffer, uint32_t itemSize, uint32_t itemCount)
{
    if (!m_file || !buffer)
        return 0;
    return static_cast<uint32_t>(fread(buffer, itemSize, itemCount, m_file));
}

uint32_t CFileImageStream::Write(const void* buffer, uint32_t itemSize, uint32_t itemCount)
{
    if (!m_file || !buffer)
        return 0;
    return static_cast<uint32_t>(fwrite(buffer, itemSize, itemCount, m_file));
}

bool CFileImageStream::Seek(int32_t offset, int origin)
{
    if (!m_file)
        return false;
    // origin goes straight to fseek, so it takes SEEK_SET, SEEK_CUR and SEEK_END.
    return fseek(m_file, offset, origin) == 0;
}

int32_t CFileImageStream::Tell()
{
    if (!m_file)
        return 0;
    return static_cast<int32_t>(ftell(m_file));
}

int32_t CFileImageStream::Size()
{
    if (!m_file)
        return -1;
    // Measures by seeking to the end and then back to the saved position, so the caller's position
    // is kept; the long result is narrowed to 32 bits.
    const long position = ftell(m_file);
    fseek(m_file, 0, SEEK_END);
    const long size = ftell(m_file);
    fseek(m_file, position, SEEK_SET);
    return static_cast<int32_t>(size);
}

bool CFileImageStream::Flush()
{
    if (!m_file)
        return false;
    return fflush(m_file) == 0;
}

bool CFileImageStream::Eof()
{
    if (!m_file)
        return true;
    return feof(m_file) != 0;
}

int32_t CFileImageStream::Error()
{
    if (!m_file)
        return -1;
    return ferror(m_file) != 0 ? 1 : 0;
}

bool CFileImageStream::PutChar(uint8_t byte)
{
    if (!m_file)
        return false;
    // fputc returns the written byte as an unsigned char value, so comparing it with byte detects
    // failure, including EOF.
    return fputc(byte, m_file) == byte;
}

int32_t CFileImageStream::GetChar()
{
    if (!m_file)
        return -1;
    const int c = fgetc(m_file);
    return c == EOF ? -1 : c;
}
