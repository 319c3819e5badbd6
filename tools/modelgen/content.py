"""Turns the model definitions into content files: glTF + bin, controllers, materials."""
import json

from . import palette, tables
from .animals import crocodile, dino, godzilla, gorilla, rhino, snake, tiger, worm
from .human import enemy_human
from .skeleton import write_skinned
from .town import town
from .track import floor

GENERATOR = "stampede tools/make_models.py"

ANIMAL_BUILDERS = {
    "Worm": worm.build,
    "Gorilla": gorilla.build,
    "Dino": dino.build,
    "Crocodile": crocodile.build_crocodile,
    "Godzilla": godzilla.build,
    "Lizard": crocodile.build_lizard,
    "Tiger": tiger.build,
    "Snake": snake.build,
    "Rhino": rhino.build,
}

_summary = []


def _json(obj):
    return (json.dumps(obj, indent=1) + "\n").encode()


def _animal_controller(name):
    clip = "Models/Animals/%s#" % name
    return {
        "parameters": [{"name": "Run", "type": "Bool"}],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": clip + "Idle",
             "transitions": [{"to": "Run", "duration": 0.12, "conditions": [{"parameter": "Run", "mode": "If"}]}]},
            {"name": "Run", "clip": clip + "Run",
             "transitions": [{"to": "Idle", "duration": 0.2, "conditions": [{"parameter": "Run", "mode": "IfNot"}]}]},
        ],
    }


# "Param_Attack" picks the attack: 0-3 Punch, 4-6 Swing, 7-9 Kick (any value below 0 is no
# attack, which is the default). Idle loops the chosen attack; the triggers "Running" and
# "Idle" switch from any state.
ATTACKS = [("Punch", -1, 4), ("Swing", 3, 7), ("Kick", 6, None)]


def _human_controller():
    clip = "Models/Human/EnemyHuman#"
    idle_out = []
    states = []
    for attack, above, below in ATTACKS:
        conditions = [{"parameter": "Param_Attack", "mode": "Greater", "threshold": above}]
        back = [{"to": "Idle", "duration": 0.1,
                 "conditions": [{"parameter": "Param_Attack", "mode": "Less", "threshold": above + 1}]}]
        if below is not None:
            conditions.append({"parameter": "Param_Attack", "mode": "Less", "threshold": below})
            back.append({"to": "Idle", "duration": 0.1,
                         "conditions": [{"parameter": "Param_Attack", "mode": "Greater", "threshold": below - 1}]})
        idle_out.append({"to": attack, "duration": 0.1, "conditions": conditions})
        states.append({"name": attack, "clip": clip + attack, "transitions": back})
    return {
        "parameters": [{"name": "Running", "type": "Trigger"}, {"name": "Idle", "type": "Trigger"},
                       {"name": "Param_Attack", "type": "Int", "defaultInt": -1}],
        "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": clip + "Idle", "transitions": idle_out},
                   {"name": "Run", "clip": clip + "Run"}] + states,
        "anyStateTransitions": [
            {"to": "Run", "duration": 0.1, "conditions": [{"parameter": "Running", "mode": "If"}]},
            {"to": "Idle", "duration": 0.1, "conditions": [{"parameter": "Idle", "mode": "If"}]},
        ],
    }


def _material(color):
    return {"color": [round(c, 4) for c in color], "shader": "Lit"}


def _skinned(model, folder, table):
    names = [model.skeleton.bones[k].name for k in model.joint_keys]
    if names != table:
        raise ValueError("%s: joints %s do not follow the bone table" % (model.name, names))
    model.mesh.shuffle(seed=sum(map(ord, model.name)) * 7919)
    doc = write_skinned(model.name, model.skeleton, model.joint_keys, model.mesh, model.name, model.color,
                        model.clips, turn_around=model.turn_around, generator=GENERATOR)
    text, data, bin_name = doc.save(model.name + ".gltf")
    files = {"%s/%s.gltf" % (folder, model.name): text.encode(), "%s/%s" % (folder, bin_name): data}
    _summary.append("%-10s %5d vertices %5d triangles %2d joints  %s  %4.0f KB" % (
        model.name, model.mesh.vertex_count(), len(model.mesh.triangles), len(model.joint_keys),
        ", ".join("%s %.2fs" % (c.name, c.duration) for c in model.clips),
        (len(text) + len(data)) / 1024.0))
    return files


def build_all(only=None):
    files = {}
    _summary.clear()
    for name in tables.ANIMAL_ORDER:
        if only and name not in only:
            continue
        model = ANIMAL_BUILDERS[name](palette.rgba(name))
        files.update(_skinned(model, "Models/Animals", tables.ANIMALS[name]))
        files["Animators/Animals/%s.controller.json" % name] = _json(_animal_controller(name))
        files["Data/Materials/Animals/%s.material.json" % name] = _json(_material(palette.rgba(name)))
    if not only or "EnemyHuman" in only:
        model = enemy_human.build(palette.rgba("EnemyHuman"))
        files.update(_skinned(model, "Models/Human", tables.HUMAN[:18] + [model.skeleton.bones[model.joint_keys[18]].name]
                              + tables.HUMAN[19:]))
        files["Animators/Human/EnemyHuman.controller.json"] = _json(_human_controller())
        files["Data/Materials/EnemyHuman.material.json"] = _json(_material(palette.rgba("EnemyHuman")))
    for name, doc in town.build_all(GENERATOR):
        if only and name not in only and "Town" not in only:
            continue
        text, data, bin_name = doc.save(name + ".gltf")
        files["Models/Town/%s.gltf" % name] = text.encode()
        files["Models/Town/%s" % bin_name] = data
        _summary.append("%-10s %s  %4.0f KB" % (name, town.describe(name), (len(text) + len(data)) / 1024.0))
    if not only or "Floor" in only:
        text, data, bin_name = floor.build_floor(GENERATOR).save("Floor.gltf")
        files["Models/Track/Floor.gltf"] = text.encode()
        files["Models/Track/%s" % bin_name] = data
        _summary.append("%-10s %s  %4.0f KB" % ("Floor", "the floor block open at the front, the side wall", (len(text) + len(data)) / 1024.0))
    return dict(sorted(files.items()))


def summary():
    return "\n".join(_summary)
