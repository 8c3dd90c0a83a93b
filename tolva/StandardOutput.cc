/*
 * Sends std::cout through a buffer on descriptor 1 that keeps any write error;
 * take_standard_output installs it once, and check_standard_output turns a kept error into an
 * exception.
 */
#include "StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "DescriptorBuffer.h"
#include "Exception.h"
#include "StandIns.h"

namespace tolva {

namespace {

// Never freed: std::cout is flushed after every destructor has run.
runguard::CDescriptorBuffer* gBuffer = nullptr;

}  // namespace

void take_standard_output()
{
  if (gBuffer != nullptr) return;
  runguard::stand_in_for_closed_descriptors();
  // Text already held by std::cout's old buffer goes out before the switch.
  std::cout.flush();
  gBuffer = new runguard::CDescriptorBuffer(1);
  std::cout.rdbuf(gBuffer);
}

void check_standard_output()
{
  const int error = gBuffer != nullptr ? gBuffer->GetError() : 0;
  if (error == 0) return;
  // A reader that went away ends the run without an error line.
  if (error == EPIPE) throw CClosedOutput();
  CException e("Cannot write standard output: ");
  e << std::strerror(error) << ".";
  throw e;
}

}  // namespace tolva
