#!/usr/bin/env python3
"""Writes bear0.svg .. bear10.svg next to this script.

One sitting bear, arms open, in the same place in a 400x300 box; it grows with the
level and gains an accessory at each step.  Run: python3 make_bears.py
"""
import math, os

HERE = os.path.dirname(os.path.abspath(__file__))
LINE = '#3b2a20'
FUR, FUR_HI, FUR_LO = '#b5773f', '#d39a5e', '#8a5428'
LIGHT = '#f3d8ae'
PINK = '#eba7a0'
GOLD, GOLD_HI, GOLD_LO = '#f5c02a', '#fff0a0', '#c98a0a'

BASE_Y = 272          # where the bear sits (picture coordinates)
def scale_for(level):
    return 0.5 + 0.042 * level

def n(v):
    return ('%.2f' % v).rstrip('0').rstrip('.')

def star(x, y, s, fill, op=1.0):
    k = 0.2
    return (f'<path d="M{n(x)},{n(y-s)} Q{n(x+s*k)},{n(y-s*k)} {n(x+s)},{n(y)} Q{n(x+s*k)},{n(y+s*k)} {n(x)},{n(y+s)} '
            f'Q{n(x-s*k)},{n(y+s*k)} {n(x-s)},{n(y)} Q{n(x-s*k)},{n(y-s*k)} {n(x)},{n(y-s)}Z" fill="{fill}" fill-opacity="{op}"/>')

def capsule(x1, y1, x2, y2, width, fill, sw, cap='round'):
    """A thick line with an outline (outline drawn as a wider line underneath)."""
    return (f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" stroke="{LINE}" stroke-width="{n(width + 2*sw)}" stroke-linecap="{cap}"/>'
            f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" stroke="{fill}" stroke-width="{n(width)}" stroke-linecap="{cap}"/>')

def vertical_gradient(gid, top, bottom):
    return (f'  <linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">\n'
            f'    <stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>\n'
            f'  </linearGradient>')


def bear(level):
    s = scale_for(level)
    sw = (3.0 + 2.0 * level / 10) / s          # outline stays 3..5 px on screen
    o = f'stroke="{LINE}" stroke-width="{n(sw)}" stroke-linejoin="round"'
    parts = []
    add = parts.append

    # ---- behind the bear -------------------------------------------------
    if level >= 7:   # royal cape
        add(f'<path d="M-46,-104 C-76,-90 -92,-40 -98,-2 Q-84,6 -70,-2 Q-50,6 -30,-2 L30,-2 Q50,6 70,-2 Q84,6 98,-2 '
            f'C92,-40 76,-90 46,-104 Z" fill="url(#cape)" {o}/>')
        add(f'<path d="M-90,-10 Q-82,-2 -70,-8 M70,-8 Q82,-2 90,-10" fill="none" stroke="{GOLD}" stroke-width="{n(sw*0.9)}" stroke-linecap="round"/>')

    # ---- body ------------------------------------------------------------
    add(f'<ellipse cx="0" cy="-62" rx="66" ry="62" fill="url(#fur)" {o}/>')
    add(f'<ellipse cx="0" cy="-54" rx="42" ry="41" fill="{LIGHT}"/>')
    if level >= 1:   # bib
        add(f'<path d="M-34,-106 Q-46,-66 -30,-44 Q0,-30 30,-44 Q46,-66 34,-106 Z" fill="#fffdf6" {o}/>')
        add(f'<path d="M-28,-98 Q-38,-66 -25,-50 Q0,-39 25,-50 Q38,-66 28,-98" fill="none" stroke="#7cc8ee" stroke-width="{n(sw*0.7)}" stroke-dasharray="{n(sw*1.4)} {n(sw*1.1)}" stroke-linecap="round"/>')
        for (bx, by) in ((-14, -72), (12, -62), (-2, -52)) if level < 6 else ((-18, -76), (17, -74)):
            add(f'<circle cx="{bx}" cy="{by}" r="4.2" fill="#f7a02a" stroke="#b45a10" stroke-width="1.2"/>'
                f'<circle cx="{bx+4}" cy="{by+1}" r="3.2" fill="#f7a02a" stroke="#b45a10" stroke-width="1.2"/>')

    # ---- legs (sitting, soles to the viewer) -------------------------------
    for side in (-1, 1):
        add(f'<ellipse cx="{42*side}" cy="-20" rx="29" ry="22" fill="url(#fur)" {o}/>')
        add(f'<ellipse cx="{44*side}" cy="-17" rx="15" ry="12" fill="{PINK}"/>')
        for (tx, ty) in ((-13, -32), (0, -36), (13, -32)):
            add(f'<circle cx="{44*side + tx}" cy="{ty}" r="5" fill="{PINK}"/>')

    # ---- arms open, paws up ------------------------------------------------
    for side in (-1, 1):
        sx, sy, px, py = 50 * side, -92, 98 * side, -140
        add(capsule(sx, sy, px, py, 36, FUR, sw))
        if level >= 4:   # sweatbands
            t0, t1 = 0.5, 0.7
            ax, ay = sx + (px - sx) * t0, sy + (py - sy) * t0
            bx, by = sx + (px - sx) * t1, sy + (py - sy) * t1
            add(capsule(ax, ay, bx, by, 40, '#2fb8a8', sw, cap='butt'))
            mx, my = (ax + bx) / 2, (ay + by) / 2
            add(f'<circle cx="{n(mx)}" cy="{n(my)}" r="5" fill="#ffffff"/>')
        add(f'<circle cx="{px}" cy="{py}" r="22" fill="url(#fur)" {o}/>')
        add(f'<ellipse cx="{px}" cy="{py+3}" rx="11" ry="9" fill="{PINK}"/>')
        for (tx, ty) in ((-10, -11), (0, -14), (10, -11)):
            add(f'<circle cx="{px + tx}" cy="{py + ty}" r="3.6" fill="{PINK}"/>')
        if level >= 8:  # gold ring
            add(f'<circle cx="{px - 9*side}" cy="{py + 14}" r="5" fill="none" stroke="{GOLD}" stroke-width="3.4"/>'
                f'<circle cx="{px - 9*side}" cy="{py + 9}" r="3.2" fill="#4fd0ff" stroke="{LINE}" stroke-width="1"/>')
    # fill the shoulder joints so the arm outline does not cut into the body
    add(f'<path d="M-56,-98 Q0,-118 56,-98 L40,-80 Q0,-92 -40,-80Z" fill="{FUR}"/>')

    # ---- chest decorations -------------------------------------------------
    if level >= 6:   # medal
        add(f'<path d="M-16,-104 L-5,-62 L5,-62 L16,-104 L7,-104 L0,-76 L-7,-104Z" fill="#e23a4e" {o}/>')
        add(f'<path d="M-7,-104 L0,-76 L7,-104" fill="#3a7fe0" stroke="none"/>')
        add(f'<circle cx="0" cy="-52" r="15" fill="url(#gold)" {o}/>')
        add(star(0, -52, 9, '#fff6c0'))
    if level >= 8:   # gold chain with a quibbet pendant
        for i in range(13):
            t = i / 12
            x = -44 + 88 * t
            y = -104 + 36 * (1 - (2 * t - 1) ** 2)
            rot = math.degrees(math.atan2(-72 * (2 * t - 1) * 2 / 88, 1))
            add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="5.2" ry="3.8" transform="rotate({n(rot)} {n(x)} {n(y)})" fill="none" stroke="{LINE}" stroke-width="5.6"/>'
                f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="5.2" ry="3.8" transform="rotate({n(rot)} {n(x)} {n(y)})" fill="none" stroke="url(#gold)" stroke-width="3"/>')
    if level >= 9:   # ermine collar
        add(f'<path d="M-62,-108 Q0,-70 62,-108" fill="none" stroke="{LINE}" stroke-width="{n(22 + 2*sw)}" stroke-linecap="round"/>'
            f'<path d="M-62,-108 Q0,-70 62,-108" fill="none" stroke="#fffaf0" stroke-width="22" stroke-linecap="round"/>')
        for x in (-52, -30, -10, 12, 32, 52):
            y = -108 + (1 - (x / 62) ** 2) * 19
            add(f'<path d="M{x},{n(y-4)} l-2.5,6 l2.5,-1.5 l2.5,1.5Z" fill="{LINE}"/>')

    # ---- head --------------------------------------------------------------
    for side in (-1, 1):
        add(f'<circle cx="{42*side}" cy="-190" r="19" fill="url(#fur)" {o}/>')
        add(f'<circle cx="{42*side}" cy="-189" r="10" fill="{PINK}"/>')
    add(f'<ellipse cx="0" cy="-150" rx="57" ry="51" fill="url(#fur)" {o}/>')
    add(f'<ellipse cx="0" cy="-133" rx="25" ry="18" fill="{LIGHT}"/>')
    for side in (-1, 1):
        add(f'<ellipse cx="{35*side}" cy="-136" rx="9" ry="5.5" fill="#ff7c86" fill-opacity="{0.35 + 0.03*level:.2f}"/>')
    # eyes
    if level < 3:
        er = 5 + level * 0.8
        for side in (-1, 1):
            add(f'<ellipse cx="{19*side}" cy="-158" rx="{n(er)}" ry="{n(er*1.15)}" fill="{LINE}"/>'
                f'<circle cx="{n(19*side + er*0.35)}" cy="{n(-158 - er*0.45)}" r="{n(er*0.38)}" fill="#fff"/>')
            if level == 0:  # small worried-hungry brows
                add(f'<path d="M{19*side - 7},-172 Q{19*side},{-176 + 2*side*0} {19*side + 7},-172" fill="none" stroke="{LINE}" stroke-width="2.4" stroke-linecap="round" transform="rotate({8*side} {19*side} -172)"/>')
    else:
        # sunglasses (star-shaped gold rims from level 9)
        add(f'<path d="M-36,-160 L-48,-165 M36,-160 L48,-165" stroke="{LINE}" stroke-width="3.5" stroke-linecap="round"/>')
        add(f'<path d="M-8,-162 Q0,-167 8,-162" fill="none" stroke="{LINE}" stroke-width="4"/>')
        rim = LINE if level < 9 else GOLD
        for side in (-1, 1):
            cx = 21 * side
            add(f'<rect x="{cx-15}" y="-171" width="30" height="22" rx="9" fill="url(#lens)" stroke="{rim}" stroke-width="{n(3.6 if level < 9 else 4.2)}"/>'
                f'<path d="M{cx-9},-153 L{cx+3},-167" stroke="#ffffff" stroke-opacity="0.55" stroke-width="3" stroke-linecap="round"/>')
        if level >= 9:
            add(star(-36, -172, 6, GOLD_HI) + star(36, -172, 6, GOLD_HI))
    # nose
    add(f'<path d="M-9,-145 Q0,-152 9,-145 Q8,-138 0,-136 Q-8,-138 -9,-145Z" fill="{LINE}"/>'
        f'<ellipse cx="-3" cy="-146" rx="3" ry="1.6" fill="#fff" fill-opacity="0.6"/>')
    add(f'<path d="M0,-136 L0,-131" stroke="{LINE}" stroke-width="2.6" stroke-linecap="round"/>')
    # mouth: gets happier with the level
    if level == 0:
        add(f'<ellipse cx="0" cy="-125" rx="4.5" ry="5.5" fill="#7a2b2b" stroke="{LINE}" stroke-width="2.2"/>')
    elif level <= 2:
        w = 8 + level * 2
        add(f'<path d="M{-w},-132 Q{-w/2},-124 0,-131 Q{w/2},-124 {w},-132" fill="none" stroke="{LINE}" stroke-width="2.8" stroke-linecap="round"/>')
    else:
        w = 11 + min(level, 10) * 0.9
        d = 9 + level * 0.8
        add(f'<path d="M{n(-w)},-132 Q0,-128 {n(w)},-132 Q{n(w*0.7)},{n(-132 + d*1.4)} 0,{n(-132 + d*1.5)} Q{n(-w*0.7)},{n(-132 + d*1.4)} {n(-w)},-132Z" fill="#7a2b2b" stroke="{LINE}" stroke-width="2.6" stroke-linejoin="round"/>')
        add(f'<ellipse cx="0" cy="{n(-132 + d*1.15)}" rx="{n(w*0.45)}" ry="{n(d*0.35)}" fill="#ff8f9a"/>')
        add(f'<path d="M{n(-w*0.8)},-131 Q0,-127 {n(w*0.8)},-131 L{n(w*0.7)},-128 Q0,-125 {n(-w*0.7)},-128Z" fill="#fff"/>')

    # ---- neck and head wear ------------------------------------------------
    if level >= 2:   # bow tie
        add(f'<path d="M0,-101 L-24,-113 Q-29,-101 -24,-89 Z" fill="#e23a4e" {o}/>'
            f'<path d="M0,-101 L24,-113 Q29,-101 24,-89 Z" fill="#e23a4e" {o}/>'
            f'<rect x="-7" y="-108" width="14" height="14" rx="4" fill="#c42038" {o}/>')
        for (dx, dy) in ((-16, -105), (-15, -96), (16, -105), (15, -96)):
            add(f'<circle cx="{dx}" cy="{dy}" r="2.2" fill="#fff" fill-opacity="0.85"/>')
    if 5 <= level <= 9:   # cap, worn a little sideways
        add(f'<g transform="rotate(-8 0 -190)">'
            f'<path d="M14,-186 Q40,-190 62,-182 Q58,-176 30,-176 Z" fill="#1f8f83" {o}/>'
            f'<path d="M-36,-184 Q-36,-222 0,-222 Q36,-222 36,-184 Z" fill="#2fb8a8" {o}/>'
            f'<circle cx="0" cy="-222" r="4" fill="#1f8f83" stroke="{LINE}" stroke-width="2"/>'
            f'<path d="M-18,-186 Q-20,-212 0,-220" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="4" stroke-linecap="round"/>'
            f'<circle cx="-6" cy="-200" r="8" fill="#fff6d8" stroke="{LINE}" stroke-width="2"/>'
            f'<circle cx="-8" cy="-201" r="3.2" fill="#f7a02a"/><circle cx="-4" cy="-199" r="2.6" fill="#f7a02a"/>'
            f'</g>')
    if level >= 10:  # crown
        add(f'<path d="M-38,-188 L-42,-228 L-22,-208 L0,-236 L22,-208 L42,-228 L38,-188 Q0,-182 -38,-188Z" fill="url(#gold)" {o}/>')
        add(f'<path d="M-38,-196 Q0,-190 38,-196" fill="none" stroke="{GOLD_LO}" stroke-width="3"/>')
        for (jx, jy, c) in ((-20, -195, '#e23a4e'), (0, -196, '#3a7fe0'), (20, -195, '#2fb86a')):
            add(f'<circle cx="{jx}" cy="{jy}" r="5" fill="{c}" stroke="{LINE}" stroke-width="1.8"/>')
        for (jx, jy) in ((-42, -228), (0, -236), (42, -228)):
            add(f'<circle cx="{jx}" cy="{jy}" r="4.5" fill="{GOLD_HI}" stroke="{LINE}" stroke-width="1.8"/>')

    body = '\n'.join(parts)

    # ---- picture-level extras ------------------------------------------------
    cy = BASE_Y - 110 * s
    back = ''
    if level >= 10:
        rays = ''.join(f'<path d="M0,0 L{-9 if k % 2 else -14},-150 L{9 if k % 2 else 14},-150Z" transform="rotate({k * 15})"/>' for k in range(24))
        back = (f'<circle cx="200" cy="{n(cy)}" r="150" fill="url(#aura)"/>'
                f'<g transform="translate(200 {n(cy)})" fill="url(#rays)">{rays}</g>')
    elif level >= 8:
        back = f'<circle cx="200" cy="{n(cy)}" r="{120 + (level-8)*12}" fill="url(#aura)" opacity="{0.35 + (level-8)*0.25:.2f}"/>'
    sparkles = ''
    spots = [(92, 120, 9), (312, 100, 11), (330, 190, 8), (70, 200, 8), (110, 60, 7), (292, 55, 8), (350, 140, 6), (50, 150, 6)]
    count = {6: 2, 7: 3, 8: 4, 9: 6, 10: 8}.get(level, 0)
    for (x, y, r) in spots[:count]:
        sparkles += star(x, y, r * 1.2, '#ffd23a') + star(x, y, r * 0.55, '#fffbe0')

    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
<!-- bear, level {level} -->
<defs>
  <radialGradient id="fur" cx="0.38" cy="0.3" r="0.8">
    <stop offset="0" stop-color="{FUR_HI}"/><stop offset="0.55" stop-color="{FUR}"/><stop offset="1" stop-color="{FUR_LO}"/>
  </radialGradient>
  <radialGradient id="gold" cx="0.35" cy="0.3" r="0.8">
    <stop offset="0" stop-color="{GOLD_HI}"/><stop offset="0.5" stop-color="{GOLD}"/><stop offset="1" stop-color="{GOLD_LO}"/>
  </radialGradient>
{vertical_gradient("lens", "#4a3a5a", "#14101c")}
{vertical_gradient("cape", "#e2384e", "#9c1830")}
{vertical_gradient("wall", "#ffe9cf", "#f6cf9f")}
{vertical_gradient("floor", "#7a4a26", "#4a2a14")}
  <radialGradient id="aura" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#fff1a0" stop-opacity="0.95"/><stop offset="0.55" stop-color="#ffd23a" stop-opacity="0.55"/><stop offset="1" stop-color="#ffb000" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="rays" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0.2" stop-color="#ffd23a" stop-opacity="0.6"/><stop offset="1" stop-color="#ffc000" stop-opacity="0"/>
  </radialGradient>
</defs>
<rect width="400" height="300" fill="url(#wall)"/>
<path d="M0 70 Q60 40 120 62 T240 58 T400 66 V300 H0Z" fill="#f3c58f" fill-opacity="0.45"/>
<rect y="252" width="400" height="48" fill="url(#floor)"/>
<path d="M0 252 H400" stroke="#3b2a20" stroke-width="3"/>
<path d="M30 268 h60 M150 282 h70 M260 266 h55 M330 288 h50" stroke="#8d5a30" stroke-width="2" stroke-linecap="round" opacity="0.7"/>
{back}
<ellipse cx="200" cy="{BASE_Y - 1}" rx="{n(105 * s)}" ry="{n(9 * s + 2)}" fill="#6a3a20" fill-opacity="0.18"/>
<g transform="translate(200 {BASE_Y}) scale({n(s)})">
{body}
</g>
{sparkles}
</svg>
'''

if __name__ == '__main__':
    for lv in range(11):
        with open(os.path.join(HERE, f'bear{lv}.svg'), 'w') as fh:
            fh.write(bear(lv))
