#!/usr/bin/env python3
"""Writes the generated models of content/: the nine animals and the enemy human (skinned glTF
with their clips), their animator controllers and body materials, and the town (houses, the
castle wall and its gate).

    python3 tools/make_models.py            # write everything (scripts/make-models does this)
    python3 tools/make_models.py --check    # exit 1 if a checked-in file differs from what it would write
    python3 tools/make_models.py --palette  # the body colours and how far apart they are for colour-blind eyes

The same run gives the same bytes. What is written (paths under content/):

  Models/Animals/<Animal>.gltf + .bin     Models/Human/EnemyHuman.gltf + .bin
  Models/Town/Town.gltf + .bin            Models/Town/House{A,B,C,D}.gltf + .bin
  Animators/Animals/<Animal>.controller.json, Animators/Human/EnemyHuman.controller.json
  Data/Materials/Animals/<Animal>.material.json, Data/Materials/EnemyHuman.material.json

The templates nesting these models (Prefabs/Animals, Prefabs/Human, Prefabs/Town) are content
that other tools add components and baked spheres to; this script never writes them.
docs/models.md describes the models: sizes, fronts, bones, clips, parameters and colours.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from modelgen import content, palette  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="compare with the files in content/ instead of writing")
    parser.add_argument("--palette", action="store_true", help="print the body colours and their distances")
    parser.add_argument("--content", default=ROOT, help="the content folder (default: the repository's)")
    parser.add_argument("--only", help="comma-separated model names to build (for quick looks; no --check)")
    args = parser.parse_args()
    if args.palette:
        print(palette.report())
        return 0
    only = set(args.only.split(",")) if args.only else None
    files = content.build_all(only)
    if args.check:
        stale = []
        for rel, data in files.items():
            path = os.path.join(args.content, rel)
            try:
                with open(path, "rb") as f:
                    if f.read() == data:
                        continue
            except OSError:
                pass
            stale.append(rel)
        for rel in stale:
            print("differs from the generator: content/" + rel, file=sys.stderr)
        if stale:
            print("run scripts/make-models and commit the result", file=sys.stderr)
            return 1
        print("%d generated files match" % len(files))
        return 0
    total = 0
    for rel, data in files.items():
        path = os.path.join(args.content, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        total += len(data)
    print(content.summary())
    print("wrote %d files, %.0f KB" % (len(files), total / 1024.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
