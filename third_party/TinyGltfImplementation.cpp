// The one translation unit that holds tinygltf's code. Its image decoding uses stb_image, whose
// code lives in StbImplementation.cpp.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
