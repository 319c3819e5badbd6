"""The game's bone tables: entry k names the bone that bone index k of a body's vertex weights
refers to, so each model's skin lists its joints in exactly this order and with these names.
Entry 18 of the human table matches no bone on purpose; the human's joint 18 has another name,
so the vertices weighted to it get no sphere."""

HUMAN = ["mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine1", "mixamorig:Spine2", "mixamorig:Neck",
         "mixamorig:Head", "mixamorig:LeftShoulder", "mixamorig:LeftArm", "mixamorig:LeftForeArm",
         "mixamorig:LeftHand", "mixamorig:RightShoulder", "mixamorig:RightArm", "mixamorig:RightForeArm",
         "mixamorig:RightHand", "mixamorig:LeftUpLeg", "mixamorig:LeftLeg", "mixamorig:LeftFoot",
         "mixamorig:LeftToeBase", "NULLKEKEKE", "mixamorig:RightUpLeg", "mixamorig:RightLeg",
         "mixamorig:RightFoot", "mixamorig:RightToeBase"]

CROCODILE = ["hip", "middle", "fronthip", "neck.000", "neck.001", "head", "should.L", "topfleg.L", "botfleg.L",
             "frontpaw.L", "should.R", "topfleg.R", "botfleg.R", "frontpaw.R", "tail.00", "tail.001", "tail.002",
             "tail.003", "tail.004", "tail.005", "hipout.L", "topback.L", "midback.L", "botback.L", "backpaw.L",
             "hipout.R", "topback.R", "midback.R", "botback.R", "backpaw.R"]

ANIMALS = {
    "Worm": ["head", "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "Bone.006", "Bone.007",
             "Bone.008", "Bone.009"],
    "Gorilla": ["Bone", "Bone.001", "Bone.002", "HEAD", "front 1.L", "front 2.L", "front 3.L", "front 1.R",
                "front 2.R", "front 3.R", "Bone.005", "5", "back 1.L", "back 2.L", "back 3.L", "back 1.R",
                "back 2.R", "back 3.R"],
    "Dino": ["2", "1", "neck", "head", "f arm 1_.L", "f arm 2_.L", "f arm 3_.L", "f arm 4_.L", "f arm 1_.R",
             "f arm 2_.R", "f arm 3_.R", "f arm 4_.R", "3", "4", "tail 1", "tail 2", "tail 3", "tail 4", "tail 5",
             "tail 6", "leg 1.L", "leg 2.L", "leg 3.L", "leg 4.L", "leg 1.R", "leg 2.R", "leg 3.R", "leg 4.R"],
    "Crocodile": CROCODILE,
    "Godzilla": ["Bone", "Bone.001", "head", "fleg 1.L", "fleg 2.L", "fleg 3.L", "fleg 1.R", "fleg 2.R",
                 "fleg 3.R", "Bone.006", "Bone.007", "Bone.008", "Bone.009", "Bone.010", "Bone.011", "Bone.012",
                 "bleg 1.L", "bleg 2.L", "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"],
    "Lizard": CROCODILE[:10] + ["should.L"] + CROCODILE[11:],
    "Tiger": ["Bone", "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "fleg 1.L", "fleg 2.L",
              "fleg 3.L", "fleg 4.L", "fleg 1.R", "fleg 2.R", "fleg 3.R", "fleg 4.R", "Bone.006", "Bone.007",
              "Bone.008", "Bone.009", "Bone.010", "Bone.011", "bleg 1.L", "bleg 2.L", "bleg 3.L", "bleg 4.L",
              "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"],
    "Snake": ["Bone", "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "Bone.006", "Bone.007",
              "Bone.008", "Bone.009", "Bone.010"],
    "Rhino": ["Bone", "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "fleg 1.L", "fleg 2.L",
              "fleg 3.L", "fleg 4.L", "fleg 1.R", "fleg 2.R", "fleg 3.R", "fleg 4.R", "Bone.006", "Bone.007",
              "bleg 1.L", "bleg 2.L", "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"],
}

# AnimalTypeName order.
ANIMAL_ORDER = ["Worm", "Gorilla", "Dino", "Crocodile", "Godzilla", "Lizard", "Tiger", "Snake", "Rhino"]
