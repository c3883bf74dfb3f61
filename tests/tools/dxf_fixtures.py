# The DXF drawings of the import tests and the fuzz seeds, written by
# ezdxf into the folder given as the argument: each line fills the model
# space `m` of a new document `d` of one DXF version and saves it.
import sys, ezdxf
out = sys.argv[1]
# Most drawings carry an extent at the origin, so their coordinates map
# straight; None leaves ezdxf's unset extent (1e20).
def doc(version, extmin=(0, 0, 0)):
    d = ezdxf.new(version)
    if extmin is not None:
        d.modelspace().dxf.extmin = extmin
    return d, d.modelspace()

d, m = doc('R12', None); m.add_line((1, 2), (3, 4)); d.saveas(out + '/line_r12.dxf')
d, m = doc('R2000', None); m.add_line((1, 2), (3, 4)); d.saveas(out + '/line_r2000.dxf')
d, m = doc('R12', (10, 20, 0)); m.add_line((10, 20), (11, 21)); d.saveas(out + '/extmin.dxf')
d, m = doc('R12', (0, 0, 0)); m.add_line((0, 0), (10, 0)); d.saveas(out + '/line_extmin0.dxf')
d, m = doc('R2000'); m.add_lwpolyline([(0, 0), (10, 0), (10, 5)], close=True); d.saveas(out + '/lwclosed.dxf')
d, m = doc('R12'); m.add_polyline2d([(0, 0), (10, 0), (10, 5)], close=True); d.saveas(out + '/poly2d.dxf')
d, m = doc('R2000'); m.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0)], format='xyseb'); d.saveas(out + '/bulge.dxf')
d, m = doc('R2000'); m.add_lwpolyline([(3, 3, 0, 0, 1), (3, 3, 0, 0, 0), (5, 3)], format='xyseb'); d.saveas(out + '/bulge_same.dxf')
d, m = doc('R12'); m.add_arc((0, 0), 10, 350, 10); d.saveas(out + '/arc.dxf')
d, m = doc('R12'); m.add_arc((0, 0), 0, 0, 90); m.add_arc((0, 0), 5, 45, 45); d.saveas(out + '/arc_zero.dxf')
d, m = doc('R12'); m.add_circle((20, 30), 10); d.saveas(out + '/circle.dxf')
d, m = doc('R2000', None); m.add_text('Ab', dxfattribs={'height': 5, 'insert': (1, 2)}); m.add_text('Cd', dxfattribs={'height': 3, 'insert': (1, 10)}); d.saveas(out + '/text.dxf')
d, m = doc('R2000'); m.add_text('%%176C', dxfattribs={'height': 2.5}); d.saveas(out + '/degree.dxf')
d, m = doc('R2000'); m.add_text('M\u00fcller', dxfattribs={'height': 2.5}); d.saveas(out + '/umlaut_r2000.dxf')
d, m = doc('R2018'); m.add_text('M\u00fcller \u0141\u00f3d\u017a', dxfattribs={'height': 2.5}); d.saveas(out + '/umlaut_r2018.dxf')
d, m = doc('R2000'); b = d.blocks.new('PART'); b.add_line((0, 0), (10, 0)); b.add_circle((0, 0), 1)
m.add_blockref('PART', (50, 0), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90}); d.saveas(out + '/insert.dxf')
d, m = doc('R2000'); b = d.blocks.new('OUTER'); b.add_blockref('INNER', (1, 0)); b2 = d.blocks.new('INNER'); b2.add_line((0, 0), (0, 1))
m.add_blockref('OUTER', (10, 10)); d.saveas(out + '/nested.dxf')
d, m = doc('R2000'); b = d.blocks.new('SELF'); b.add_line((0, 0), (1, 0)); b.add_blockref('SELF', (1, 1))
m.add_blockref('SELF', (0, 0)); d.saveas(out + '/self.dxf')
d, m = doc('R2000'); h = m.add_hatch(); p = h.paths.add_edge_path()
p.add_line((0, 0), (10, 0)); p.add_arc((10, 5), 5, -90, 90); p.add_line((10, 10), (0, 10)); p.add_line((0, 10), (0, 0))
d.saveas(out + '/hatch.dxf')
d, m = doc('R2000'); m.add_solid([(0, 0), (10, 0), (0, 5), (10, 5)]); d.saveas(out + '/solid.dxf')
d, m = doc('R2000'); m.add_mtext('passed over'); m.add_point((1, 1)); m.add_line((0, 0), (1, 1)); d.saveas(out + '/others.dxf')
# Entities whose counts say how many items follow: polylines, a spline of
# control points and weights, one of fit points, a leader, a hatch of a
# polyline path and an edge path with a spline edge.
d, m = doc('R2000')
m.add_lwpolyline([(0, 0), (10, 0), (10, 5), (0, 5)], close=True); m.add_lwpolyline([(20, 0), (30, 10)])
m.add_rational_spline([(0, 20), (5, 30), (10, 20), (15, 30)], [1, 2, 2, 1]); m.add_spline([(20, 20), (25, 25), (30, 20)])
m.add_leader([(40, 0), (45, 5), (50, 5)])
h = m.add_hatch(); h.paths.add_polyline_path([(0, 40), (10, 40), (10, 50)], is_closed=True)
p = h.paths.add_edge_path(); p.add_line((20, 40), (30, 40))
p.add_spline(control_points=[(30, 40), (35, 45), (30, 50)], knot_values=[0, 0, 0, 1, 1, 1]); p.add_line((30, 50), (20, 40))
d.saveas(out + '/counts.dxf')
