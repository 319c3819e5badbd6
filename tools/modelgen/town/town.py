"""The town of the finale: four small bright houses and the castle wall with its gate.

Every building is one mesh coloured per vertex with one white material ("Paint"), so each kind
is one draw however many copies stand on the multiplier row. Fronts (doors, windows, the gate)
face -z, towards the animal coming down the track; origins are on the ground (y = 0).

Houses (one node "House" with one mesh, for the house's one renderer):
  HouseA  cottage: cream walls, red gable roof, chimney, door and two windows        2.0 x 1.6, 2.4 high
  HouseB  townhouse: blue walls, two floors, steep blue roof facing front            1.5 x 1.5, 3.2 high
  HouseC  round tower house: yellow walls, orange cone roof                          1.5 across, 3.3 high
  HouseD  barn: red walls, white trim and a white-crossed door, green roof           2.2 x 1.8, 2.6 high

Town: "CastleWall" (the wall 28 wide and 6.5 high with crenellations, on footings down to y = -4, two towers beside the
gate and two at the ends, blue and red cone roofs, rooftops of the town behind), "CastleGate"
(the gate's pieces: 42 children "Piece 00" .. "Piece 41", each a bevelled block 0.82 x 0.86 x
0.5 centred on its node, in two alternating colours, 7 across and 6 high filling the opening
x -3..3, y 0..5.4), and "CastleGatePlate" (the solid board behind the pieces). The opening is
6.4 wide and 5.6 high around x = 0; the wall's front face is at z = -0.6.
"""
from ..gltf import Document
from .flat import FlatBuilder

PAINT = (1.0, 1.0, 1.0, 1.0)
WHITE = (0.97, 0.97, 0.95, 1.0)
GLASS = (0.62, 0.85, 1.0, 1.0)
DOOR = (0.58, 0.36, 0.2, 1.0)
STONE = (0.93, 0.89, 0.8, 1.0)
STONE_DARK = (0.84, 0.8, 0.72, 1.0)
BLUE_ROOF = (0.3, 0.5, 0.95, 1.0)
RED_ROOF = (0.92, 0.3, 0.24, 1.0)

PIECE_SIZE = (0.82, 0.86, 0.5)
GATE_COLUMNS, GATE_ROWS = 7, 6


def window(fb, x, y, z, w=0.34, h=0.36, facing=-1):
    """A framed window on a wall whose face is at z (facing -z when facing is -1)."""
    d = 0.03 * facing
    fb.box((x - w / 2 - 0.05, y - h / 2 - 0.05, min(z, z + d)), (x + w / 2 + 0.05, y + h / 2 + 0.05, max(z, z + d)), WHITE)
    fb.box((x - w / 2, y - h / 2, min(z + d, z + 2 * d)), (x + w / 2, y + h / 2, max(z + d, z + 2 * d)), GLASS)


def door(fb, x, z, w=0.42, h=0.78, color=DOOR):
    fb.box((x - w / 2 - 0.05, 0.0, z - 0.03), (x + w / 2 + 0.05, h + 0.05, z), WHITE)
    fb.box((x - w / 2, 0.0, z - 0.06), (x + w / 2, h, z - 0.03), color)


def house_a():
    fb = FlatBuilder()
    wall = (1.0, 0.93, 0.76, 1.0)
    fb.box((-1.0, 0.0, -0.8), (1.0, 1.3, 0.8), wall, bevel=0.03)
    fb.wall_gables(fb.gable((-1.0, -0.8), (1.0, 0.8), 1.3, 2.2, RED_ROOF, ridge="x", overhang=0.15), wall)
    fb.box((0.45, 1.5, 0.05), (0.75, 2.45, 0.35), (0.78, 0.4, 0.32, 1.0), bevel=0.02)
    door(fb, -0.15, -0.8)
    window(fb, -0.65, 0.72, -0.8)
    window(fb, 0.5, 0.72, -0.8)
    return fb


def house_b():
    fb = FlatBuilder()
    wall = (0.62, 0.8, 0.98, 1.0)
    fb.box((-0.75, 0.0, -0.75), (0.75, 2.2, 0.75), wall, bevel=0.03)
    fb.box((-0.8, 1.08, -0.8), (0.8, 1.16, 0.8), WHITE)
    fb.wall_gables(fb.gable((-0.75, -0.75), (0.75, 0.75), 2.2, 3.2, BLUE_ROOF, ridge="z", overhang=0.12), wall)
    door(fb, 0.0, -0.75)
    for x in (-0.42, 0.42):
        window(fb, x, 1.65, -0.75, w=0.3, h=0.42)
    window(fb, -0.45, 0.6, -0.75, w=0.26, h=0.34)
    window(fb, 0.45, 0.6, -0.75, w=0.26, h=0.34)
    window(fb, 0.0, 2.55, -0.63, w=0.22, h=0.22)
    return fb


def house_c():
    fb = FlatBuilder()
    wall = (1.0, 0.86, 0.36, 1.0)
    # The cone encloses the top of the walls.
    fb.cylinder((0, 0, 0), 0.72, 0.0, 2.0, wall, sides=18, top=False)
    fb.cone((0, 0, 0), 0.92, 1.95, 3.3, (0.97, 0.52, 0.16, 1.0), sides=18, hole=0.72)
    door(fb, 0.0, -0.7, w=0.38, h=0.74)
    window(fb, -0.38, 1.3, -0.62, w=0.24, h=0.34)
    window(fb, 0.38, 1.3, -0.62, w=0.24, h=0.34)
    return fb


def house_d():
    fb = FlatBuilder()
    wall = (0.88, 0.26, 0.22, 1.0)
    fb.box((-1.1, 0.0, -0.9), (1.1, 1.4, 0.9), wall, bevel=0.03)
    for x in (-1.1, 1.1):
        for z in (-0.9, 0.9):
            fb.box((x - 0.07, 0.0, z - 0.07), (x + 0.07, 1.42, z + 0.07), WHITE)
    roof = (0.42, 0.68, 0.42, 1.0)
    # A gambrel: steep lower slopes, flatter upper ones.
    fb.wall_gables(fb.gable((-1.1, -0.9), (1.1, 0.9), 1.4, 2.6, roof, ridge="z", overhang=0.12), wall)
    fb.box((-0.5, 0.0, -0.96), (0.5, 1.05, -0.9), WHITE)
    fb.box((-0.42, 0.0, -1.0), (0.42, 0.97, -0.96), (0.72, 0.2, 0.18, 1.0))
    for sx in (-1, 1):
        # The white cross on the door, in steps.
        for k in range(7):
            t = k / 6.0
            x = sx * (-0.36 + 0.72 * t)
            y = 0.06 + 0.85 * t
            fb.box((x - 0.06, y - 0.05, -1.03), (x + 0.06, y + 0.05, -1.0), WHITE)
    window(fb, 0.0, 1.85, -0.75, w=0.36, h=0.3)
    return fb


HOUSES = {"HouseA": house_a, "HouseB": house_b, "HouseC": house_c, "HouseD": house_d}


TOWERS = ((4.3, 1.35, BLUE_ROOF), (14.0, 1.6, RED_ROOF))  # (|x|, radius, roof) on each side


def _inside_tower(x0, x1, z0, z1):
    """Whether the footprint x0..x1, z0..z1 lies wholly inside one of the towers."""
    for tx, r, _ in TOWERS:
        for cx in (-tx, tx):
            if all((x - cx) ** 2 + z * z < r * r for x in (x0, x1) for z in (z0, z1)):
                return True
    return False


def castle_walls():
    """The castle in two meshes: (towers, wall).

    The cameras all look at the castle from the front and above, and the sun comes from the
    front, so only what stands out of the wall's face throws a shadow anyone sees: the towers
    (onto the wall beside them), the gate's pillars, arch and the wall over it (into the gate),
    the battlements (onto the wall's top). The wall itself and the rooftops behind it would only
    shade the town behind, below the wall's top, so they go in the second mesh, which casts no
    shadow. Neither has faces hidden inside the other: the wall runs between the towers, not
    through them, and the houses behind it begin just below its top.
    """
    towers, wall = FlatBuilder(), FlatBuilder()
    top = 6.5
    # Beside the track there is no ground: the wall and its towers stand on footings that reach
    # down out of sight, so they do not float.
    foot = -4.0
    (inner, inner_r, _), (outer, outer_r, _) = TOWERS
    for sx in (-1, 1):
        # The wall ends inside each tower: 1.0 from a tower's axis its face is still behind the
        # tower's (which stands 0.6 in front of the wall's face out to 1.2 from the axis).
        x0, x1 = sorted((sx * (inner + 1.0), sx * (outer - 1.3)))
        wall.box((x0, foot, -0.6), (x1, top, 0.6), STONE, bevel=0.05)
        # Merlons along the top, on the front edge (none inside a tower).
        x = 3.6
        while x < 13.6:
            m0, m1 = sorted((sx * x - 0.35, sx * x + 0.35))
            if not _inside_tower(m0, m1, -0.6, -0.15):
                towers.box((m0, top, -0.6), (m1, top + 0.8, -0.15), STONE_DARK, bevel=0.04)
            x += 1.4
        # A band of darker stone.
        wall.box((x0, 2.0, -0.64), (x1, 2.25, -0.6), STONE_DARK)
        for tx, r, roof in TOWERS:
            cx = sx * tx
            # The ring and the roof cover the tops of what is under them.
            towers.cylinder((cx, 0, 0), r, foot, 8.2, STONE, sides=18, top=False)
            towers.cylinder((cx, 0, 0), r + 0.2, 8.2, 8.9, STONE_DARK, sides=18, top=False)
            towers.annulus((cx, 0, 0), r, r + 0.2, 8.2, STONE_DARK, (0, -1, 0), sides=18)
            towers.cone((cx, 0, 0), r + 0.45, 8.9, 11.2, roof, sides=18, hole=r + 0.2)
            towers.box((cx - 0.05, 11.1, -0.05), (cx + 0.05, 12.2, 0.05), WHITE)
            flag = (0.98, 0.84, 0.2, 1.0) if roof == BLUE_ROOF else (0.3, 0.5, 0.95, 1.0)
            towers.polygon([(cx, 12.15, 0.0), (cx + sx * 0.9, 11.9, 0.0), (cx, 11.6, 0.0)], flag, outward=(0, 0, -1))
            towers.polygon([(cx, 12.15, 0.0), (cx + sx * 0.9, 11.9, 0.0), (cx, 11.6, 0.0)], flag, outward=(0, 0, 1))
            for wy in (3.5, 6.0):
                towers.box((cx - 0.18, wy - 0.35, -r - 0.05), (cx + 0.18, wy + 0.35, -r + 0.3), (0.35, 0.35, 0.45, 1.0))
    # Over the opening: the wall continues above the gate, with an arch of darker stone.
    towers.box((-3.2, 5.6, -0.6), (3.2, top, 0.6), STONE, bevel=0.05)
    towers.box((-3.4, 5.45, -0.7), (3.4, 5.75, 0.7), STONE_DARK, bevel=0.04)
    for sx in (-1, 1):
        towers.box((sx * 3.2 - 0.2, 0.0, -0.7), (sx * 3.2 + 0.2, 5.6, 0.7), STONE_DARK, bevel=0.04)
    x = -2.8
    while x < 3.0:
        towers.box((x - 0.35, top, -0.6), (x + 0.35, top + 0.8, -0.15), STONE_DARK, bevel=0.04)
        x += 1.4
    # Rooftops of the town behind the wall, beside the track. From any camera in front of the
    # wall only what is above about 5.5 shows over it, so the houses begin at 4.5.
    roofs = [(-6.5, 3.0, RED_ROOF), (-9.5, 4.5, BLUE_ROOF), (-12.0, 2.5, (0.97, 0.52, 0.16, 1.0)),
             (6.8, 3.5, (0.42, 0.68, 0.42, 1.0)), (9.8, 2.5, RED_ROOF), (12.2, 4.5, BLUE_ROOF)]
    for x, z, roof in roofs:
        house = (1.0, 0.95, 0.85, 1.0)
        wall.box((x - 1.1, 4.5, z - 1.0), (x + 1.1, 5.8, z + 1.0), house)
        wall.wall_gables(wall.gable((x - 1.1, z - 1.0), (x + 1.1, z + 1.0), 5.8, 7.6, roof, ridge="x"), house)
    return towers, wall


def gate_plate():
    fb = FlatBuilder()
    fb.box((-3.15, 0.0, 0.05), (3.15, 5.6, 0.3), (0.5, 0.3, 0.18, 1.0))
    for y in (1.2, 4.0):
        fb.box((-3.15, y - 0.12, 0.0), (3.15, y + 0.12, 0.05), (0.42, 0.42, 0.48, 1.0))
    return fb


def gate_piece(color):
    fb = FlatBuilder()
    w, h, d = PIECE_SIZE
    fb.box((-w / 2, -h / 2, -d / 2), (w / 2, h / 2, d / 2), color, bevel=0.07)
    return fb


def gate_positions():
    width = 6.0
    step_x = width / GATE_COLUMNS
    step_y = 0.9
    for row in range(GATE_ROWS):
        for col in range(GATE_COLUMNS):
            yield row, col, (-width / 2 + step_x * (col + 0.5), step_y * (row + 0.5), -0.12)


def _single(generator, name, node_name, fb):
    doc = Document(generator)
    mat = doc.material("Paint", PAINT, roughness=0.8)
    mesh = doc.mesh(name, [fb.primitive(mat)])
    doc.node(node_name, mesh=mesh)
    return doc


def build_town(generator):
    doc = Document(generator)
    mat = doc.material("Paint", PAINT, roughness=0.8)
    towers, wall = castle_walls()
    doc.node("CastleTowers", mesh=doc.mesh("CastleTowers", [towers.primitive(mat)]))
    doc.node("CastleWall", mesh=doc.mesh("CastleWall", [wall.primitive(mat)]))
    pieces = [doc.mesh("GatePieceA", [gate_piece((0.95, 0.45, 0.22, 1.0)).primitive(mat)]),
              doc.mesh("GatePieceB", [gate_piece((1.0, 0.72, 0.3, 1.0)).primitive(mat)])]
    gate = doc.node("CastleGate")
    for k, (row, col, p) in enumerate(gate_positions()):
        doc.node("Piece %02d" % k, parent=gate, translation=p, mesh=pieces[(row + col) % 2])
    plate = doc.mesh("CastleGatePlate", [gate_plate().primitive(mat)])
    doc.node("CastleGatePlate", mesh=plate)
    return doc


def build_all(generator):
    out = [(name, _single(generator, name, "House", make())) for name, make in HOUSES.items()]
    out.append(("Town", build_town(generator)))
    return out


def describe(name):
    if name == "Town":
        return "castle wall, gate of %d pieces, gate plate" % (GATE_COLUMNS * GATE_ROWS)
    fb = HOUSES[name]()
    return "house, %d vertices" % len(fb.positions)
