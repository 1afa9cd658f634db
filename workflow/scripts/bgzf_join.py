#!/usr/bin/env python3
"""Joins BGZF-compressed VCF pieces of one sample into one file, block by block.

Usage: bgzf_join.py OUTPUT PIECE...

Every piece starts with the same header, held in BGZF blocks of its own (as
ostrel-split writes it). The output is the first piece's header blocks, then
every piece's data blocks in the order given, then the BGZF end-of-file block:
no block is recompressed, so the output decompresses to the header followed by
each piece's data lines. It is written beside OUTPUT under a temporary name and
renamed only when complete.
"""

import os
import struct
import sys
import zlib

EOF_BLOCK = bytes.fromhex("1f8b08040000000000ff0600424302001b0003000000000000000000")


class JoinError(Exception):
    pass


def blocks(path):
    """Yields (raw block bytes, is_empty) for each BGZF block of path."""
    with open(path, "rb") as f:
        offset = 0
        while True:
            head = f.read(12)
            if not head:
                return
            if len(head) < 12 or head[:4] != b"\x1f\x8b\x08\x04":
                raise JoinError(f"{path}: not BGZF at byte {offset}")
            xlen = struct.unpack("<H", head[10:12])[0]
            extra = f.read(xlen)
            size = None
            i = 0
            while i + 4 <= len(extra):
                sub_len = struct.unpack("<H", extra[i + 2:i + 4])[0]
                if extra[i:i + 2] == b"BC" and sub_len == 2:
                    size = struct.unpack("<H", extra[i + 4:i + 6])[0] + 1
                i += 4 + sub_len
            if size is None or size < 12 + xlen + 8:
                raise JoinError(f"{path}: BGZF block without its size at byte {offset}")
            rest = f.read(size - 12 - xlen)
            if len(rest) != size - 12 - xlen:
                raise JoinError(f"{path}: truncated BGZF block at byte {offset}")
            block = head + extra + rest
            uncompressed_size = struct.unpack("<I", block[-4:])[0]
            yield block, uncompressed_size == 0
            offset += size


def split_piece(path):
    """Returns (header text, header blocks, data blocks) of a piece."""
    header = b""
    header_blocks = []
    data_blocks = []
    in_header = True
    for block, empty in blocks(path):
        if empty:
            continue
        if in_header:
            text = zlib.decompress(block, 31)
            header += text
            header_blocks.append(block)
            last_line_start = header.rfind(b"\n", 0, len(header) - 1) + 1
            if header.endswith(b"\n") and header.startswith(b"#CHROM", last_line_start):
                in_header = False
            elif any(line.startswith(b"#CHROM") or not line.startswith(b"#")
                     for line in header.split(b"\n")[:-1]):
                raise JoinError(f"{path}: the header does not end at a BGZF block's end")
        else:
            data_blocks.append(block)
    if in_header:
        raise JoinError(f"{path}: no complete header (#CHROM line)")
    return header, header_blocks, data_blocks


def join(output, pieces):
    first_header = None
    temporary = f"{output}.joining"
    try:
        with open(temporary, "wb") as out:
            for piece in pieces:
                header, header_blocks, data_blocks = split_piece(piece)
                if first_header is None:
                    first_header = header
                    out.writelines(header_blocks)
                elif header != first_header:
                    raise JoinError(f"{piece}: its header differs from {pieces[0]}'s")
                out.writelines(data_blocks)
            out.write(EOF_BLOCK)
        os.replace(temporary, output)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("Usage: bgzf_join.py OUTPUT PIECE...\n")
        return 2
    try:
        join(argv[1], argv[2:])
    except (JoinError, OSError, zlib.error) as e:
        sys.stderr.write(f"bgzf_join: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
