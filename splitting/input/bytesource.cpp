/*
 * Gives the abstract byte source interface its one out-of-line destructor.
 */
#include "bytesource.h"

ByteSource::~ByteSource() = default;
