# Tap bird online, the party creator: flaps a steady rhythm; whichever bird finishes first ends the
# match; both sides show the same result; it accepts the friend's replay and leaves the new
# match through its Menu button.
expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click CreatePartyButton
expect-active GenerateCodePanel 15
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt
expect-active CountDownpanel 60
expect-active Game_play_screen 40
expect-text Player_1_NameText ^Ann$
expect-text Player_2_NameText ^Bob$
expect-text CountDownText ^[1-5]$ 20
expect-active Player_1_Name_Display 10
expect-hidden CountDownTimerObject 20
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
screenshot tap_bird_online_play.png
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
expect-active ResultsPanel 40
expect-text ResultsText Ann
expect-text ResultsText Bob
screenshot tap_bird_online_master.png
save-text ResultsText master_results.txt
expect-file-text ResultsText friend_results.txt 30
expect-active ReplayRequestRecieved 30
click AcceptButton
expect-active CountDownTimerObject 20
expect-text Player_1_ScoreText ^0$
expect-text Player_2_ScoreText ^0$
expect-hidden CountDownTimerObject 20
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
press space
wait 0.55
click MatchMenuButton
expect-active main_menu_screen 15
quit
