# The medians of an ardour_wall.sh output, as a table, with the load average.
# usage: wall_table.py FILE
import sys,statistics as st,collections
rows=collections.defaultdict(list); loads=[]
for line in open(sys.argv[1]):
    p=line.split()
    if len(p)<6 or p[4]=='FAIL': continue
    rows[(int(p[1]),int(p[2]),p[3])].append(float(p[4])); loads.append(float(p[5].split('=')[1]))
labels=['base_VST2','new_VST2','base_VST3','new_VST3','amsynth','ZynAddSubFX']
print('| period / notes | '+' | '.join(labels)+' | new VST2 / cheaper peer | new VST3 / cheaper peer |')
print('|'+'---|'*(len(labels)+3))
for buf in (16,256):
    for v in (0,8):
        med={l:st.median(rows[(buf,v,l)]) if rows[(buf,v,l)] else float('nan') for l in labels}
        peer=min(med['amsynth'],med['ZynAddSubFX'])
        print(f'| {buf} / {"idle" if v==0 else "8 notes"} | '+' | '.join(f'{med[l]:.1f} ({len(rows[(buf,v,l)])})' for l in labels)+f' | {med["new_VST2"]/peer:.2f} | {med["new_VST3"]/peer:.2f} |')
print('load average (1 min) over the runs: min %.2f median %.2f max %.2f'%(min(loads),st.median(loads),max(loads)))
