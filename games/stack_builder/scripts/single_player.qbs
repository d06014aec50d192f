# Stack builder alone: a drop that cuts a piece off, then one at the far end of the swing that
# misses; the score and the best score, play again with quick drops that build a few blocks, then leave through the match's Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
expect-active main_menu_screen
expect-text hiScoreLabel ^Hi:0$
screenshot stack_menu.png
click PlayButton
expect-text CountDownText ^4$
expect-active MovingBlock 7
wait 0.3
press space
wait 0.2
screenshot stack_single_play.png
wait 0.85
press space
expect-active ResultsPanel 3
expect-text ResultsText "^Your Score Is 1\nNew best score!$"
wait 2
screenshot stack_single_result.png
click ReplayButton
expect-hidden ResultsPanel
expect-text CountDownText ^4$
expect-hidden CountDownTimerObject 7
wait 0.05
press space
wait 0.05
press space
wait 0.05
press space
wait 0.05
press space
wait 0.05
press space
wait 0.05
press space
wait 0.4
screenshot stack_single_tall.png
click MatchMenuButton
expect-active main_menu_screen 10
quit
